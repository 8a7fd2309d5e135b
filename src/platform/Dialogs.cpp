/*
 * Routes every dialog through one process-wide TDialogs object held in a function-local slot. Get
 * creates the Qt implementation on first use when nothing was installed, and Install and Exchange
 * let tests put a TScriptedDialogs or a temporary collector in its place. TQtDialogs shows real Qt
 * dialogs, each wrapped in a TActivationKeeper that parents the dialog to the active window and
 * gives back activation and focus afterwards. TScriptedDialogs logs every dialog in order and
 * answers from a first-in first-out queue, so it never blocks. ToQtFilter turns the pipe-separated
 * filter form of the requests into Qt's name filters.
 */
#include "platform/Dialogs.h"
#include <QApplication>
#include <QPointer>
#include <QColorDialog>
#include <QDesktopServices>
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QUrl>

namespace {
std::unique_ptr<TDialogs>& Instance()
{
    // The slot owns the installed dialogs and stays empty until Get, Install or Exchange fills it.
    static std::unique_ptr<TDialogs> instance;
    return instance;
}
} // namespace

TDialogs& TDialogs::Get()
{
    auto& inst = Instance();
    // Only Get creates an instance. Install or Exchange with nullptr leave the slot empty, and the
    // next Get then falls back to the Qt dialogs.
    if (!inst)
        inst = std::make_unique<TQtDialogs>();
    return *inst;
}

void TDialogs::Install(std::unique_ptr<TDialogs> dialogs)
{
    Instance() = std::move(dialogs);
}

std::unique_ptr<TDialogs> TDialogs::Exchange(std::unique_ptr<TDialogs> dialogs)
{
    // previous is null when nothing was installed or created yet.
    std::unique_ptr<TDialogs> previous = std::move(Instance());
    Instance() = std::move(dialogs);
    return previous;
}

// Stands in for the dialogs while a TCollectedDialogs lives: message texts are recorded and every
// other dialog reports cancel. PrintDialog is not overridden, so the base version's false applies.
class TCollectedDialogs::Collector : public TDialogs {
public:
    QStringList Shown;
    int MessageDlg(const QString& text, TMsgDlgType, TMsgDlgButtons buttons) override
    {
        Shown << text;
        // No wins over Cancel and Cancel over OK: mbYesNoCancel gives mrNo, mbOKCancel gives
        // mrCancel, and mbOK alone gives mrOk.
        return (buttons & mbNo) ? mrNo : (buttons & mbCancel) ? mrCancel : mrOk;
    }
    void ShowMessage(const QString& text) override { Shown << text; }
    bool InputQuery(const QString&, const QString&, QString&) override { return false; }
    bool OpenFile(TFileDialogRequest&) override { return false; }
    bool SaveFile(TFileDialogRequest&) override { return false; }
    bool ChooseFont(QFont&, TColor&) override { return false; }
    bool ChooseColor(TColor&) override { return false; }
    bool PrintSetup(QPrinter&) override { return false; }
    int ExecModal(QDialog&) override { return QDialog::Rejected; }
    bool OpenUrl(const QUrl&) override { return false; }
};

TCollectedDialogs::TCollectedDialogs() : collector_(new Collector)
{
    // collector_ aliases the object the slot now owns. Texts reads through it, so the collector
    // must still be the installed instance whenever Texts is called.
    previous_ = TDialogs::Exchange(std::unique_ptr<TDialogs>(collector_));
}

TCollectedDialogs::~TCollectedDialogs()
{
    // Putting previous_ back destroys the collector that Exchange returns. Nested instances must
    // therefore end in the reverse order of their creation.
    TDialogs::Exchange(std::move(previous_));
}

QStringList TCollectedDialogs::Texts() const
{
    return collector_->Shown;
}

TScriptedDialogs* ScriptedDialogs()
{
    // Unlike Get, this creates nothing: it gives null when the slot is empty or holds another
    // implementation.
    return dynamic_cast<TScriptedDialogs*>(Instance().get());
}

QString ToQtFilter(const QString& filter)
{
    const QStringList parts = filter.split('|');
    QStringList out;
    // Parts come in description/pattern pairs, and a trailing unpaired part is dropped. Example:
    // "Text|*.txt;*.csv|All|*.*" gives "Text (*.txt *.csv);;All (*.*)".
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString desc = parts[i].trimmed();
        QString patterns = parts[i + 1].trimmed();
        patterns.replace(';', ' ');
        // A description that already carries a parenthesised list has it replaced by the real
        // patterns, so "Text (*.txt)|*.txt" stays "Text (*.txt)" instead of doubling.
        if (!desc.contains('('))
            desc += QStringLiteral(" (%1)").arg(patterns);
        else
            desc = desc.left(desc.indexOf('(')).trimmed() + QStringLiteral(" (%1)").arg(patterns);
        out << desc;
    }
    return out.join(QStringLiteral(";;"));
}

bool TDialogs::PrintDialog(TPrintRequest&)
{
    // Implementations that do not override the print dialog report it as cancelled.
    return false;
}

// ---- Qt dialogs ----

namespace {
// Gives the activation and the keyboard focus back to the window and widget that had them once a
// modal dialog has closed. Without a window manager nobody else does, and the window's shortcuts
// (Ctrl+O) would do nothing until the user clicked into it.
class TActivationKeeper {
public:
    // The window and focus are captured before the dialog exists. QPointer turns null if either is
    // deleted while the dialog runs, which the destructor checks.
    TActivationKeeper() : window_(QApplication::activeWindow()), focus_(QApplication::focusWidget()) {}
    ~TActivationKeeper()
    {
        if (!window_ || !window_->isVisible())
            return;
        window_->activateWindow();
        QApplication::setActiveWindow(window_);
        if (focus_ && focus_->isVisible() && focus_->window() == window_)
            focus_->setFocus(Qt::ActiveWindowFocusReason);
    }
    TActivationKeeper(const TActivationKeeper&) = delete;
    TActivationKeeper& operator=(const TActivationKeeper&) = delete;
    // The window the dialog belongs to: it stays above it.
    QWidget* Window() const { return window_; }

private:
    QPointer<QWidget> window_;
    QPointer<QWidget> focus_;
};
} // namespace

int TQtDialogs::MessageDlg(const QString& text, TMsgDlgType type, TMsgDlgButtons buttons)
{
    // The keeper is declared before the dialog, so the dialog is destroyed first and activation is
    // restored only after it has gone.
    const TActivationKeeper keeper;
    // Parenting to the captured window keeps the box above it; with no active window the box is
    // top-level.
    QMessageBox box(keeper.Window());
    box.setText(text);
    switch (type) {
    case TMsgDlgType::Warning: box.setIcon(QMessageBox::Warning); box.setWindowTitle(QObject::tr("Warning")); break;
    case TMsgDlgType::Error: box.setIcon(QMessageBox::Critical); box.setWindowTitle(QObject::tr("Error")); break;
    case TMsgDlgType::Information: box.setIcon(QMessageBox::Information); box.setWindowTitle(QObject::tr("Information")); break;
    case TMsgDlgType::Confirmation: box.setIcon(QMessageBox::Question); box.setWindowTitle(QObject::tr("Confirm")); break;
    case TMsgDlgType::Custom: box.setWindowTitle(QStringLiteral("Kivotek")); break;
    }
    struct Map { TMsgDlgBtn btn; QMessageBox::StandardButton qt; int result; };
    static const Map maps[] = {
        {mbYes, QMessageBox::Yes, mrYes}, {mbNo, QMessageBox::No, mrNo}, {mbOK, QMessageBox::Ok, mrOk},
        {mbCancel, QMessageBox::Cancel, mrCancel}, {mbAbort, QMessageBox::Abort, mrAbort},
        {mbRetry, QMessageBox::Retry, mrRetry}, {mbIgnore, QMessageBox::Ignore, mrIgnore}};
    // Each flag in buttons adds its Qt button. When no recognised flag is given, OK is shown so
    // the box can always be closed.
    QMessageBox::StandardButtons qtButtons;
    for (const auto& m : maps)
        if (buttons & m.btn)
            qtButtons |= m.qt;
    if (!qtButtons)
        qtButtons = QMessageBox::Ok;
    box.setStandardButtons(qtButtons);
    // exec returns the standard button clicked, which is translated back through the same table.
    const int clicked = box.exec();
    for (const auto& m : maps)
        if (clicked == m.qt)
            return m.result;
    // When the box closes without a mapped button, Cancel is reported if it was offered, else
    // mrNone.
    return (buttons & mbCancel) ? mrCancel : mrNone;
}

void TQtDialogs::ShowMessage(const QString& text)
{
    const TActivationKeeper keeper;
    QMessageBox box(keeper.Window());
    box.setWindowTitle(QStringLiteral("Kivotek"));
    box.setText(text);
    box.exec();
}

bool TQtDialogs::InputQuery(const QString& caption, const QString& prompt, QString& value)
{
    const TActivationKeeper keeper;
    bool ok = false;
    // The current value is the initial text; on cancel, value stays as it was.
    const QString v = QInputDialog::getText(keeper.Window(), caption, prompt, QLineEdit::Normal, value, &ok);
    if (ok)
        value = v;
    return ok;
}

namespace {
bool RunFileDialog(TFileDialogRequest& r, QFileDialog::AcceptMode mode)
{
    const TActivationKeeper keeper;
    // The dialog starts in InitialDir, or else in the folder of the preset FileName.
    QFileDialog dlg(keeper.Window(), r.Title, r.InitialDir.isEmpty() ? QFileInfo(r.FileName).absolutePath() : r.InitialDir);
    dlg.setAcceptMode(mode);
    dlg.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    // Overwriting is confirmed by the commands themselves.
    dlg.setOption(QFileDialog::DontConfirmOverwrite, true);
    const QStringList filters = ToQtFilter(r.Filter).split(QStringLiteral(";;"), Qt::SkipEmptyParts);
    if (!filters.isEmpty()) {
        dlg.setNameFilters(filters);
        // FilterIndex is 1-based and clamped: with two filters, 0 selects the first and 5 the
        // second.
        const int index = qBound(1, r.FilterIndex, static_cast<int>(filters.size()));
        dlg.selectNameFilter(filters[index - 1]);
    }
    if (!r.FileName.isEmpty())
        dlg.selectFile(r.FileName);
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return false;
    r.FileName = dlg.selectedFiles().first();
    // This is the 1-based index of the filter in use, or 0 if Qt reports a filter that is not in
    // the list.
    r.FilterIndex = static_cast<int>(filters.indexOf(dlg.selectedNameFilter())) + 1;
    return true;
}
} // namespace

bool TQtDialogs::OpenFile(TFileDialogRequest& request) { return RunFileDialog(request, QFileDialog::AcceptOpen); }
bool TQtDialogs::SaveFile(TFileDialogRequest& request) { return RunFileDialog(request, QFileDialog::AcceptSave); }

bool TQtDialogs::ChooseFont(QFont& font, TColor& color)
{
    const TActivationKeeper keeper;
    bool ok = false;
    const QFont f = QFontDialog::getFont(&ok, font, keeper.Window());
    if (ok)
        font = f;
    (void)color;
    return ok;
}

bool TQtDialogs::ChooseColor(TColor& color)
{
    const TActivationKeeper keeper;
    const QColor c = QColorDialog::getColor(ToQColor(color), keeper.Window());
    // An invalid colour means the dialog was cancelled, and color keeps its value.
    if (!c.isValid())
        return false;
    color = FromQColor(c);
    return true;
}

bool TQtDialogs::PrintSetup(QPrinter& printer)
{
    const TActivationKeeper keeper;
    QPrintDialog dlg(&printer, keeper.Window());
    return dlg.exec() == QDialog::Accepted;
}

bool TQtDialogs::PrintDialog(TPrintRequest& request)
{
    // Used both when there is no printer and when file output was picked without a file name.
    // Success always selects the PDF by setting PrinterIndex to -1.
    const auto askPdf = [&request] {
        TFileDialogRequest file;
        file.Title = request.Title;
        file.Filter = QStringLiteral("PDF (*.pdf)|*.pdf");
        file.FileName = request.PdfFile;
        if (!RunFileDialog(file, QFileDialog::AcceptSave))
            return false;
        request.PrinterIndex = -1;
        request.PdfFile = file.FileName;
        return true;
    };
    // Without a system printer the PDF file is all there is to choose.
    if (request.Printers.isEmpty())
        return askPdf();
    const TActivationKeeper keeper;
    QPrinter printer;
    // The request's printer is preselected only when its index is in range; otherwise Qt's default
    // printer stays.
    if (request.PrinterIndex >= 0 && request.PrinterIndex < request.Printers.size())
        printer.setPrinterName(request.Printers[request.PrinterIndex]);
    printer.setDocName(request.Title);
    QPrintDialog dlg(&printer, keeper.Window());
    // Printing to a file is enabled, which is how the PDF choice reaches this dialog.
    dlg.setOption(QAbstractPrintDialog::PrintToFile, true);
    if (dlg.exec() != QDialog::Accepted)
        return false;
    // Either PDF format or a named output file means a file was chosen rather than a printer.
    if (printer.outputFormat() == QPrinter::PdfFormat || !printer.outputFileName().isEmpty()) {
        if (printer.outputFileName().isEmpty())
            return askPdf();
        request.PrinterIndex = -1;
        request.PdfFile = printer.outputFileName();
        return true;
    }
    // The chosen printer is looked up by name in the request's list. A printer missing from that
    // list yields -1 and false, so the caller sees a cancel.
    request.PrinterIndex = static_cast<int>(request.Printers.indexOf(printer.printerName()));
    return request.PrinterIndex >= 0;
}

int TQtDialogs::ExecModal(QDialog& dialog)
{
    const TActivationKeeper keeper;
    return dialog.exec();
}

bool TQtDialogs::OpenUrl(const QUrl& url) { return QDesktopServices::openUrl(url); }

// ---- scripted dialogs ----

bool TScriptedDialogs::Take(Kind kind, const QString& text, Answer& answer)
{
    // Every call is recorded first, answered or not, so ShownDialogs keeps the full order. Answers
    // are taken strictly in queue order, and the dialog's kind is not matched against the answer.
    shown_.push_back({kind, text});
    if (answers_.empty()) {
        // With no answer left, the text goes to Unexpected and the caller treats the dialog as
        // cancelled.
        unexpected_ << text;
        return false;
    }
    answer = std::move(answers_.front());
    answers_.pop_front();
    return true;
}

int TScriptedDialogs::MessageDlg(const QString& text, TMsgDlgType, TMsgDlgButtons buttons)
{
    // A box with nothing to choose needs no scripted answer.
    if (buttons == mbOK || buttons == 0) {
        // Recorded as a message but consumes no queued answer, so scripts queue answers only for
        // real questions.
        shown_.push_back({Kind::Message, text});
        return mrOk;
    }
    Answer a;
    if (!Take(Kind::Message, text, a))
        return (buttons & mbCancel) ? mrCancel : ((buttons & mbNo) ? mrNo : mrNone);
    // a.result is returned as queued, even when the box did not offer that button.
    return a.result;
}

void TScriptedDialogs::ShowMessage(const QString& text)
{
    shown_.push_back({Kind::Info, text});
}

bool TScriptedDialogs::InputQuery(const QString& caption, const QString& prompt, QString& value)
{
    Answer a;
    // The prompt, not the caption, is what gets recorded.
    if (!Take(Kind::Input, prompt, a) || !a.accept)
        return false;
    value = a.text;
    return true;
}

bool TScriptedDialogs::OpenFile(TFileDialogRequest& request)
{
    Answer a;
    if (!Take(Kind::OpenFile, request.Title, a) || !a.accept)
        return false;
    request.FileName = a.text;
    // A filterIndex of 0 keeps the request's own index.
    if (a.filterIndex > 0)
        request.FilterIndex = a.filterIndex;
    return true;
}

bool TScriptedDialogs::SaveFile(TFileDialogRequest& request)
{
    Answer a;
    if (!Take(Kind::SaveFile, request.Title, a) || !a.accept)
        return false;
    request.FileName = a.text;
    if (a.filterIndex > 0)
        request.FilterIndex = a.filterIndex;
    return true;
}

bool TScriptedDialogs::ChooseFont(QFont& font, TColor& color)
{
    Answer a;
    // Font and colour dialogs have no text of their own, so a fixed label is recorded.
    if (!Take(Kind::Font, QStringLiteral("font"), a) || !a.accept)
        return false;
    font = a.font;
    color = a.color;
    return true;
}

bool TScriptedDialogs::ChooseColor(TColor& color)
{
    Answer a;
    if (!Take(Kind::Color, QStringLiteral("color"), a) || !a.accept)
        return false;
    color = a.color;
    return true;
}

bool TScriptedDialogs::PrintSetup(QPrinter&)
{
    Answer a;
    return Take(Kind::PrintSetup, QStringLiteral("print setup"), a) && a.accept;
}

bool TScriptedDialogs::PrintDialog(TPrintRequest& request)
{
    Answer a;
    if (!Take(Kind::Print, request.Title, a) || !a.accept)
        return false;
    // An empty text keeps PrinterIndex and PdfFile as the request had them.
    if (!a.text.isEmpty()) {
        request.PrinterIndex = -1;
        request.PdfFile = a.text;
    }
    return true;
}

int TScriptedDialogs::ExecModal(QDialog& dialog)
{
    Answer a;
    if (!Take(Kind::Modal, dialog.windowTitle(), a))
        return QDialog::Rejected;
    // A queued function drives the real dialog and its return value is the result. Otherwise only
    // accept counts: QueueResult(mrOk) gives Accepted, while QueueCancel or QueueResult(mrCancel)
    // gives Rejected.
    if (a.modal)
        return a.modal(dialog);
    return a.accept ? QDialog::Accepted : QDialog::Rejected;
}

bool TScriptedDialogs::OpenUrl(const QUrl& url)
{
    // Like ShowMessage, opening a link is logged without consuming an answer, and it always
    // reports success.
    shown_.push_back({Kind::Url, url.toString()});
    return true;
}

QStringList TScriptedDialogs::Texts() const
{
    // Texts covers every kind of dialog, including prompts, titles, fixed labels and URLs.
    QStringList out;
    for (const auto& s : shown_)
        out << s.text;
    return out;
}

void TScriptedDialogs::Reset()
{
    // The history, the pending answers and the unexpected list are cleared together; the instance
    // stays installed.
    shown_.clear();
    answers_.clear();
    unexpected_.clear();
}
