#pragma once

#include <QFrame>
#include <QTimer>

class QLabel;

// A short note across the top of a document window that goes away by itself:
// news that needs no answer, such as a reload, without a box to dismiss.
class DiskNote : public QFrame
{
    Q_OBJECT

public:
    explicit DiskNote(QWidget *window);

    void say(const QString &text);
    QString text() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void place();

    QLabel *m_text = nullptr;
    QTimer m_shown;
};
