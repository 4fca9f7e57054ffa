/*
 * Supplies the default way to put the recovery question, a modal dialog, and the switch that lets
 * another RecoveryPrompt answer instead. current() returns the installed prompt when there is one,
 * else the file's single dialog object. ask() shows one checked row per item and turns the rows
 * still checked into indexes, in the same order as items.
 */
#include "documents/RecoveryPrompt.h"

#include "platform/forms/AppInfo.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("RecoveryPrompt", text);
}

class RecoveryDialog : public RecoveryPrompt
{
public:
    // Rows are added in the order of items, so a row's index is its item's index in items.
    Answer ask(QWidget *parent, const QList<Item> &items) override
    {
        QDialog dialog(parent);
        dialog.setObjectName(QStringLiteral("dlgRecovery"));
        dialog.setWindowTitle(AppInfo::Title());
        auto *layout = new QVBoxLayout(&dialog);
        layout->addWidget(new QLabel(tr("%1 did not close properly last time. These documents had changes that "
                                        "were not saved.\nChoose the ones to open again.")
                                         .arg(AppInfo::Title()),
                                     &dialog));

        auto *list = new QTreeWidget(&dialog);
        list->setObjectName(QStringLiteral("lstDocuments"));
        list->setRootIsDecorated(false);
        list->setHeaderLabels({tr("Document"), tr("Last changed"), tr("Size")});
        const QLocale locale;
        for (const Item &item : items) {
            QString caption = item.caption;
            if (!item.note.isEmpty())
                caption += QStringLiteral(" (%1)").arg(item.note);
            auto *row = new QTreeWidgetItem(list,
                                            {caption, locale.toString(item.changed.toLocalTime(), QLocale::ShortFormat),
                                             locale.formattedDataSize(item.size)});
            // Every document starts chosen; the user unchecks the ones not wanted.
            row->setCheckState(0, Qt::Checked);
        }
        list->header()->setSectionResizeMode(0, QHeaderView::Stretch);
        layout->addWidget(list);

        auto *discard = new QCheckBox(tr("&Discard the documents not chosen"), &dialog);
        discard->setObjectName(QStringLiteral("chkDiscard"));
        layout->addWidget(discard);

        auto *buttons = new QDialogButtonBox(&dialog);
        QPushButton *open = buttons->addButton(tr("&Open"), QDialogButtonBox::AcceptRole);
        buttons->addButton(tr("&Later"), QDialogButtonBox::RejectRole);
        open->setDefault(true);
        QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
        QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
        layout->addWidget(buttons);

        // A default Answer chooses nothing and discards nothing.
        Answer answer;
        // Later opens nothing and keeps everything for the next start.
        if (dialog.exec() != QDialog::Accepted)
            return answer;
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            if (list->topLevelItem(i)->checkState(0) == Qt::Checked)
                answer.chosen.append(i);
        }
        answer.discardOthers = discard->isChecked();
        return answer;
    }
};

// The dialog used when nothing is installed; it keeps no state between questions.
RecoveryDialog dialogs;
RecoveryPrompt *installed = nullptr;

} // namespace

RecoveryPrompt &RecoveryPrompt::current()
{
    return installed ? *installed : dialogs;
}

void RecoveryPrompt::install(RecoveryPrompt *prompt)
{
    // The pointer is stored, not owned: the installed prompt must outlive its use, or be replaced
    // with nullptr first.
    installed = prompt;
}
