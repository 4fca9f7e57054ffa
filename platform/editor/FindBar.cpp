#include "platform/editor/FindBar.h"

#include "platform/editor/FindController.h"
#include "platform/editor/TextView.h"
#include "platform/forms/FlowLayout.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

namespace {

template <typename Widget>
Widget *named(Widget *widget, const char *name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

QToolButton *toolButton(QWidget *parent, const char *name, const QString &text, const QString &tip)
{
    auto *button = named(new QToolButton(parent), name);
    button->setText(text);
    button->setToolTip(tip);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

} // namespace

FindBar::FindBar(TextView *view)
    : FootBar(view->textEdit())
    , m_view(view)
    , m_box(view->textEdit())
    , m_finder(new FindController(view))
{
    setObjectName(QStringLiteral("fraFind"));
    txtFind = named(new QLineEdit(this), "txtFind");
    txtFind->setPlaceholderText(tr("Find"));
    txtFind->setClearButtonEnabled(true);
    cmdFindPrevious = toolButton(this, "cmdFindPrevious", QStringLiteral("\u25B2"), tr("Previous match (Shift+F3)"));
    cmdFindNext = toolButton(this, "cmdFindNext", QStringLiteral("\u25BC"), tr("Next match (F3)"));
    chkMatchCase = named(new QCheckBox(tr("Match case"), this), "chkMatchCase");
    chkWholeWords = named(new QCheckBox(tr("Whole words"), this), "chkWholeWords");
    chkRegularExpression = named(new QCheckBox(tr("Regular expression"), this), "chkRegularExpression");
    chkInSelection = named(new QCheckBox(tr("In selection"), this), "chkInSelection");
    lblFindStatus = named(new QLabel(this), "lblFindStatus");
    cmdFindClose = toolButton(this, "cmdFindClose", QStringLiteral("\u2715"), tr("Close (Esc)"));

    fraReplace = named(new QWidget(this), "fraReplace");
    txtReplace = named(new QLineEdit(fraReplace), "txtReplace");
    txtReplace->setPlaceholderText(tr("Replace with"));
    cmdReplace = named(new QPushButton(tr("Replace"), fraReplace), "cmdReplace");
    cmdReplaceAll = named(new QPushButton(tr("Replace All"), fraReplace), "cmdReplaceAll");
    for (QWidget *option : {static_cast<QWidget *>(chkMatchCase), static_cast<QWidget *>(chkWholeWords),
                            static_cast<QWidget *>(chkRegularExpression), static_cast<QWidget *>(chkInSelection),
                            static_cast<QWidget *>(cmdReplace), static_cast<QWidget *>(cmdReplaceAll)})
        option->setFocusPolicy(Qt::TabFocus);

    // The field and its arrows stay together; the options and what was found
    // follow them as far as the bar is wide, and go on below where it is not.
    auto *field = named(new QWidget(this), "fraFindField");
    auto *fieldRow = new QHBoxLayout(field);
    fieldRow->setContentsMargins(0, 0, 0, 0);
    fieldRow->setSpacing(0);
    fieldRow->addWidget(txtFind, 1);
    fieldRow->addWidget(cmdFindPrevious);
    fieldRow->addWidget(cmdFindNext);
    auto *findFlow = new FlowLayout;
    findFlow->setRowSpacing(0);
    for (QWidget *item : {field, static_cast<QWidget *>(chkMatchCase), static_cast<QWidget *>(chkWholeWords),
                          static_cast<QWidget *>(chkRegularExpression), static_cast<QWidget *>(chkInSelection),
                          static_cast<QWidget *>(lblFindStatus)})
        findFlow->addWidget(item);
    auto *findRow = new QHBoxLayout;
    findRow->addLayout(findFlow, 1);
    findRow->addWidget(cmdFindClose, 0, Qt::AlignTop);
    auto *replaceFlow = new FlowLayout(fraReplace);
    replaceFlow->setContentsMargins(0, 0, 0, 0);
    replaceFlow->setRowSpacing(2);
    replaceFlow->addWidget(txtReplace);
    replaceFlow->addWidget(cmdReplace);
    replaceFlow->addWidget(cmdReplaceAll);
    auto *rows = new QVBoxLayout(this);
    rows->setContentsMargins(4, 2, 4, 2);
    rows->setSpacing(2);
    rows->addLayout(findRow);
    rows->addWidget(fraReplace);
    fraReplace->hide();
    hide();

    connect(txtFind, &QLineEdit::textChanged, this, [this] {
        optionsChanged();
        m_finder->findFromSelectionStart();
    });
    for (QCheckBox *option : {chkMatchCase, chkWholeWords, chkRegularExpression})
        connect(option, &QCheckBox::toggled, this, &FindBar::optionsChanged);
    connect(chkInSelection, &QCheckBox::toggled, m_finder, &FindController::setInSelection);
    connect(cmdFindNext, &QToolButton::clicked, this, [this] { m_finder->findNext(false); });
    connect(cmdFindPrevious, &QToolButton::clicked, this, [this] { m_finder->findNext(true); });
    connect(cmdFindClose, &QToolButton::clicked, this, &FindBar::close);
    connect(cmdReplace, &QPushButton::clicked, this, [this] { m_finder->replace(txtReplace->text()); });
    connect(cmdReplaceAll, &QPushButton::clicked, this, [this] { m_finder->replaceAll(txtReplace->text()); });
    connect(m_finder, &FindController::statusChanged, this, &FindBar::showStatus);
}

void FindBar::optionsChanged()
{
    SearchOptions options;
    options.pattern = txtFind->text();
    options.matchCase = chkMatchCase->isChecked();
    options.wholeWords = chkWholeWords->isChecked();
    options.regularExpression = chkRegularExpression->isChecked();
    m_finder->setOptions(options);
}

void FindBar::showStatus()
{
    lblFindStatus->setText(m_finder->statusText());
}

// A longer report, or a longer label in another language, may need a row
// more; a shorter one a row less. The height is known once the layout has
// taken the new sizes in.
bool FindBar::event(QEvent *event)
{
    const bool handled = QWidget::event(event);
    if (event->type() == QEvent::LayoutRequest && isVisible() && heightForWidth(width()) != height())
        emit shownChanged();
    return handled;
}

// The selection when it lies within one line, or else the word at the caret.
void FindBar::open(bool withReplace, bool fromText)
{
    QTextCursor cursor = m_box->textCursor();
    QString wanted = m_view->SelText();
    if (!cursor.hasSelection()) {
        cursor.select(QTextCursor::WordUnderCursor);
        wanted = cursor.selectedText();
    }
    const bool hadReplace = fraReplace->isVisibleTo(this);
    fraReplace->setVisible(withReplace || (isVisible() && hadReplace));
    const bool wasShown = !reveal();
    m_finder->setActive(true);
    const QString before = txtFind->text();
    // A selection of several lines is the place to search in, if searching
    // in the selection is asked for.
    const bool severalLines = wanted.contains(QLatin1Char('\n')) || wanted.contains(QChar::LineSeparator);
    if (fromText && severalLines && chkInSelection->isChecked())
        m_finder->setInSelection(true);
    if (fromText && !wanted.isEmpty() && !severalLines) {
        const QSignalBlocker quiet(txtFind);
        txtFind->setText(chkRegularExpression->isChecked() ? QRegularExpression::escape(wanted) : wanted);
    }
    if (!wasShown || txtFind->text() != before)
        optionsChanged();
    // The bar's height follows its rows.
    if (!wasShown || hadReplace != fraReplace->isVisibleTo(this))
        emit shownChanged();
    // Asked again from the bar, the replace field is next.
    QLineEdit *field = withReplace && !fromText ? txtReplace : txtFind;
    field->setFocus(Qt::ShortcutFocusReason);
    field->selectAll();
}

void FindBar::closed()
{
    m_finder->setActive(false);
}

void FindBar::findNext(bool backward)
{
    if (txtFind->text().isEmpty()) {
        open(false);
        return;
    }
    // The bar comes back with what it searched for last, and the focus stays.
    if (reveal()) {
        m_finder->setActive(true);
        optionsChanged();
        emit shownChanged();
    }
    m_finder->findNext(backward);
}

// Tab goes round the bar's fields, options and buttons as it would in a
// dialog; passed on, it would reach the text, which takes it as a tab to type.
bool FindBar::focusNextPrevChild(bool next)
{
    QList<QWidget *> stops;
    for (QWidget *stop : {static_cast<QWidget *>(txtFind), static_cast<QWidget *>(chkMatchCase),
                          static_cast<QWidget *>(chkWholeWords), static_cast<QWidget *>(chkRegularExpression),
                          static_cast<QWidget *>(chkInSelection), static_cast<QWidget *>(txtReplace),
                          static_cast<QWidget *>(cmdReplace), static_cast<QWidget *>(cmdReplaceAll)}) {
        if (stop->isVisibleTo(this) && stop->isEnabled())
            stops.append(stop);
    }
    const qsizetype count = stops.size();
    const qsizetype at = stops.indexOf(QApplication::focusWidget());
    const qsizetype to = at < 0 ? 0 : (at + (next ? 1 : count - 1)) % count;
    stops[to]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

void FindBar::keyPressEvent(QKeyEvent *event)
{
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    switch (event->key()) {
    case Qt::Key_Escape:
        close();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (txtReplace->hasFocus() && !shift)
            m_finder->replace(txtReplace->text());
        else
            m_finder->findNext(shift);
        return;
    case Qt::Key_F3:
        m_finder->findNext(shift);
        return;
    default:
        break;
    }
    const QKeyCombination keys = event->keyCombination();
    if (keys == (Qt::CTRL | Qt::Key_F) || keys == (Qt::CTRL | Qt::Key_H)) {
        open(keys.key() == Qt::Key_H, false);
        return;
    }
    // Go to line belongs to the control; any other key a field passes over
    // stays here rather than reach the text.
    if (keys == (Qt::CTRL | Qt::Key_G)) {
        event->ignore();
        return;
    }
    event->accept();
}
