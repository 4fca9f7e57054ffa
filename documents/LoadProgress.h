#pragma once

#include <QFrame>

class QLabel;
class QProgressBar;

// A bar across the foot of a document window while a large file comes into
// it: the file's name and how much of it is in. It stays hidden until the
// first report, so that a file that loads at once never shows it.
class LoadProgress : public QFrame
{
    Q_OBJECT

public:
    LoadProgress(QWidget *window, const QString &fileName);

    void setProgress(qint64 done, qint64 total);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void place();

    QLabel *m_name = nullptr;
    QProgressBar *m_bar = nullptr;
};
