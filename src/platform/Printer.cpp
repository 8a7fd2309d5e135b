/*
 * Drives one shared QPrinter through each document's life. Reset picks the system default printer,
 * or falls back to a PDF device when there is none. ChooseOutput and SetPrinterIndex switch
 * between the two, and BeginDoc, NewPage and EndDoc or Abort bracket the pages. While a document
 * is open, the paper, the PDF resolution and the image output cannot change. Image output bypasses
 * the print job: each page is painted into its own QImage and saved as a PNG, sized from the
 * printer's paper and rescaled to the image dpi. The TCanvas made by BeginDoc and by each image
 * page wraps the current QPainter.
 */
#include "platform/Printer.h"
#include "platform/Dialogs.h"
#include <QDir>
#include <QImage>
#include <QPageLayout>
#include <QPrinterInfo>

namespace {
// The PDF A4 page in dots: 1488/180 = 8.27 in wide and 2104/180 = 11.69 in high.
constexpr int PdfDpi = 180;
constexpr int PdfWidthDots = 1488;
constexpr int PdfHeightDots = 2104;
} // namespace

TPrinter& TPrinter::Get()
{
    // Created on first call and kept until exit; the constructor is private, so this is the only
    // instance.
    static TPrinter printer;
    return printer;
}

TPrinter::TPrinter()
{
    Reset();
}

void TPrinter::Reset()
{
    // An open document is ended first, so no painter is left on the QPrinter that is about to be
    // replaced.
    if (printing_)
        Abort();
    printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printerIndex_ = -1;
    outputFile_.clear();
    // -2 means RestoreOutput has no printer to give back.
    restoreIndex_ = -2;
    imageDir_.clear();
    imageDpi_ = 0;
    imageFiles_.clear();
    const QStringList names = Printers();
    if (!names.isEmpty()) {
        const QString def = QPrinterInfo::defaultPrinterName();
        // indexOf gives -1 when the default name is empty or not listed; qMax then falls back to
        // the first printer.
        printerIndex_ = qMax(0, static_cast<int>(names.indexOf(def)));
        printer_->setPrinterName(names[printerIndex_]);
    } else {
        // With no system printers, the PDF device is set to A4 portrait.
        ConfigurePdf();
    }
}

void TPrinter::ConfigurePdf()
{
    printer_->setOutputFormat(QPrinter::PdfFormat);
    printer_->setResolution(PdfDpi);
    SetPaper(QPageSize(QPageSize::A4), QPageLayout::Portrait);
    // Full page puts the origin at the paper corner, which is why OffsetX and OffsetY are 0 on
    // PDF.
    printer_->setFullPage(true);
}

void TPrinter::SetPaper(const QPageSize& size, QPageLayout::Orientation orientation)
{
    // The paper cannot change in the middle of a document, and an invalid size is ignored.
    if (printing_ || !size.isValid())
        return;
    const bool landscape = orientation == QPageLayout::Landscape;
    if (!IsPdf()) {
        // A system printer keeps its current margins; only the size and orientation change.
        printer_->setPageLayout(QPageLayout(size, orientation, printer_->pageLayout().margins()));
        return;
    }
    QPageSize pdfSize = size;
    if (size.id() == QPageSize::A4) {
        // The fallback page of the designer: 1488 x 2104 dots at 180 dpi. PDF page sizes are
        // whole points, so the PDF page is one dot row taller than the page the designer uses.
        pdfDots_ = QSize(PdfWidthDots, PdfHeightDots);
        // The page is built from the dot counts in inches and marked ExactMatch, so QPageSize
        // keeps this size instead of snapping to its standard A4; Paper recognises it again by the
        // name.
        pdfSize = QPageSize(QSizeF(double(PdfWidthDots) / PdfDpi, double(PdfHeightDots) / PdfDpi), QPageSize::Inch,
                            QStringLiteral("A4"), QPageSize::ExactMatch);
    } else {
        // Any other paper takes its dots at the current resolution, e.g. Letter at 180 dpi is 8.5
        // x 11 in = 1530 x 1980 dots.
        pdfDots_ = size.sizePixels(printer_->resolution());
    }
    // pdfDots_ describes the page as laid out, so landscape swaps width and height.
    if (landscape)
        pdfDots_.transpose();
    // Zero margins, to match setFullPage.
    printer_->setPageLayout(QPageLayout(pdfSize, orientation, QMarginsF(0, 0, 0, 0)));
}

QPageSize TPrinter::Paper() const
{
    const QPageSize size = printer_->pageLayout().pageSize();
    // The PDF printer's A4 is its own exact size under the name A4.
    if (IsPdf() && size.id() == QPageSize::Custom && size.name() == QStringLiteral("A4"))
        return QPageSize(QPageSize::A4);
    return size;
}

QPageLayout::Orientation TPrinter::PaperOrientation() const
{
    return printer_->pageLayout().orientation();
}

QStringList TPrinter::Printers() const
{
    return QPrinterInfo::availablePrinterNames();
}

bool TPrinter::IsPdf() const
{
    return printer_->outputFormat() == QPrinter::PdfFormat;
}

void TPrinter::SetPdfResolution(int dpi)
{
    // Ignored on system printers, for values of 0 or less, and during a document. pdfDots_ is
    // recomputed only by SetPaper.
    if (IsPdf() && dpi > 0 && !printing_)
        printer_->setResolution(dpi);
}

bool TPrinter::SetPrinterIndex(int index)
{
    const QStringList names = Printers();
    // An out-of-range index selects the PDF printer. The result is true only when -1 was asked
    // for, so 5 with three printers switches to PDF but returns false.
    if (index < 0 || index >= names.size()) {
        printer_->setPrinterName(QString());
        ConfigurePdf();
        printerIndex_ = -1;
        return index == -1;
    }
    // Leaves PDF output before naming the printer, so the job goes to the device.
    printer_->setOutputFormat(QPrinter::NativeFormat);
    printer_->setPrinterName(names[index]);
    printerIndex_ = index;
    return true;
}

// With image output the resolution is the image's and not the device's; both axes report the same
// value.
int TPrinter::DpiX() const { return IsImageOutput() ? imageDpi_ : printer_->resolution(); }
int TPrinter::DpiY() const { return DpiX(); }

int TPrinter::PageWidthDots() const
{
    // The printer's page rescaled to the image dpi, e.g. the PDF A4 at 180 dpi with images at 90
    // dpi gives 1488 * 90 / 180 = 744 dots wide.
    if (IsImageOutput())
        return qRound(double(PrinterPageDots().width()) * imageDpi_ / printer_->resolution());
    return PrinterPageDots().width();
}

int TPrinter::PageHeightDots() const
{
    if (IsImageOutput())
        return qRound(double(PrinterPageDots().height()) * imageDpi_ / printer_->resolution());
    return PrinterPageDots().height();
}

QSize TPrinter::PrinterPageDots() const
{
    if (IsPdf())
        return pdfDots_;
    // On a system printer this is the whole sheet in device dots, margins included.
    return printer_->pageLayout().fullRectPixels(printer_->resolution()).size();
}

int TPrinter::OffsetX() const
{
    // PDF pages are full page and image pages start at the picture's corner, so there is no offset
    // to report.
    if (IsPdf() || IsImageOutput())
        return 0;
    // The left edge of the paint rect is the distance from the paper edge to the printable area.
    return printer_->pageLayout().paintRectPixels(printer_->resolution()).left();
}

int TPrinter::OffsetY() const
{
    if (IsPdf() || IsImageOutput())
        return 0;
    return printer_->pageLayout().paintRectPixels(printer_->resolution()).top();
}

bool TPrinter::BeginDoc(const QString& title)
{
    if (printing_)
        return false;
    // Image output needs no print job: the directory is created and the first page image is
    // opened.
    if (IsImageOutput()) {
        imageFiles_.clear();
        // Reset for each document; SaveImagePage clears it when a page fails, so EndDoc reports on
        // the whole document.
        imagesWritten_ = true;
        if (!QDir().mkpath(imageDir_) || !BeginImagePage())
            return false;
        printing_ = true;
        pageNumber_ = 1;
        ++documentNumber_;
        return true;
    }
    if (IsPdf()) {
        QString file = outputFile_;
        // With no preset file the user is asked now; cancelling ends BeginDoc before any painter
        // exists.
        if (file.isEmpty()) {
            TFileDialogRequest r;
            r.Title = QStringLiteral("Print to PDF");
            r.Filter = QStringLiteral("PDF files (*.pdf)|*.pdf");
            r.FileName = title.isEmpty() ? QStringLiteral("Kivotek.pdf") : title + QStringLiteral(".pdf");
            if (!TDialogs::Get().SaveFile(r))
                return false;
            file = r.FileName;
        }
        printer_->setOutputFileName(file);
    }
    printer_->setDocName(title);
    painter_ = std::make_unique<QPainter>();
    // When begin fails the painter is dropped and printing_ stays false, so the caller can try
    // again.
    if (!painter_->begin(printer_.get())) {
        painter_.reset();
        return false;
    }
    canvas_ = std::make_unique<TCanvas>(painter_.get(), TCanvasKind::Printer);
    printing_ = true;
    pageNumber_ = 1;
    // Only documents that actually started are counted.
    ++documentNumber_;
    return true;
}

bool TPrinter::NewPage()
{
    if (!printing_)
        return false;
    if (IsImageOutput()) {
        // The page is saved before the number advances, because its file name comes from
        // pageNumber_. A failed save still opens the next page, but the call returns false.
        const bool saved = SaveImagePage();
        ++pageNumber_;
        return BeginImagePage() && saved;
    }
    ++pageNumber_;
    return printer_->newPage();
}

bool TPrinter::BeginImagePage()
{
    // The canvas and the painter go before the image they paint on is replaced.
    canvas_.reset();
    painter_.reset();
    // The format has no alpha; the white fill below makes unpainted areas paper-coloured. A null
    // image means no page could be made.
    image_ = std::make_unique<QImage>(PageWidthDots(), PageHeightDots(), QImage::Format_RGB32);
    if (image_->isNull())
        return false;
    // QImage stores density per metre: 180 dpi / 0.0254 = 7086.6, rounded to 7087.
    const int dotsPerMetre = qRound(imageDpi_ / 0.0254);
    image_->setDotsPerMeterX(dotsPerMetre);
    image_->setDotsPerMeterY(dotsPerMetre);
    image_->fill(Qt::white);
    painter_ = std::make_unique<QPainter>();
    if (!painter_->begin(image_.get())) {
        painter_.reset();
        return false;
    }
    canvas_ = std::make_unique<TCanvas>(painter_.get(), TCanvasKind::Printer);
    return true;
}

bool TPrinter::SaveImagePage()
{
    // The painter is ended before the image it paints on is saved.
    canvas_.reset();
    if (painter_)
        painter_->end();
    painter_.reset();
    // Page 7 is written as page-0007.png in imageDir_.
    const QString file = QDir(imageDir_).filePath(QStringLiteral("page-%1.png").arg(pageNumber_, 4, 10, QLatin1Char('0')));
    const bool ok = image_ && image_->save(file, "PNG");
    if (ok)
        imageFiles_ << file;
    else
        imagesWritten_ = false;
    image_.reset();
    return ok;
}

void TPrinter::SetImageOutput(const QString& dir, int dpi)
{
    if (printing_)
        return;
    // A dpi of 0 or less clears both fields; because IsImageOutput tests the directory, this turns
    // image output off.
    imageDir_ = dpi > 0 ? dir : QString();
    imageDpi_ = dpi > 0 ? dpi : 0;
}

bool TPrinter::ChooseOutput(const QString& title)
{
    TPrintRequest request;
    request.Title = title;
    request.Printers = Printers();
    request.PrinterIndex = printerIndex_;
    // Suggests the last chosen file, or else the title plus .pdf, with a fixed name when the title
    // is empty.
    request.PdfFile = outputFile_.isEmpty() ? (title.isEmpty() ? QStringLiteral("Kivotek") : title) + QStringLiteral(".pdf")
                                            : outputFile_;
    if (!TDialogs::Get().PrintDialog(request))
        return false;
    // A system printer was picked: it is selected, and restoreIndex_ is left as it was.
    if (request.PrinterIndex >= 0) {
        SetPrinterIndex(request.PrinterIndex);
        return true;
    }
    if (!IsPdf()) {
        // The pages were laid out for this printer's paper: the PDF file takes the same paper.
        restoreIndex_ = printerIndex_;
        restorePaper_ = Paper();
        restoreOrientation_ = PaperOrientation();
        SetPrinterIndex(-1);
        // SetPrinterIndex(-1) resets the PDF device to A4, so the saved paper must be applied
        // after it.
        SetPaper(restorePaper_, restoreOrientation_);
    } else {
        // Already on PDF: RestoreOutput will only forget the chosen file.
        restoreIndex_ = -1;
    }
    outputFile_ = request.PdfFile;
    return true;
}

void TPrinter::RestoreOutput()
{
    // Does nothing while a document is open, or when ChooseOutput recorded nothing.
    if (printing_ || restoreIndex_ == -2)
        return;
    // A file chosen in the dialog is for that document only: the next print asks again.
    outputFile_.clear();
    // Only a printer that was left for a PDF file is reselected with its paper; -1 stays on PDF.
    if (restoreIndex_ >= 0) {
        SetPrinterIndex(restoreIndex_);
        SetPaper(restorePaper_, restoreOrientation_);
    }
    restoreIndex_ = -2;
}

bool TPrinter::EndDoc()
{
    if (!printing_)
        return false;
    if (IsImageOutput()) {
        // The last page is saved here; if it fails, imagesWritten_ records it.
        SaveImagePage();
        printing_ = false;
        pageNumber_ = 0;
        return imagesWritten_;
    }
    canvas_.reset();
    // end() finishes the job or the file, and its result is the document's success.
    const bool ok = painter_->end();
    painter_.reset();
    printing_ = false;
    pageNumber_ = 0;
    return ok;
}

void TPrinter::Abort()
{
    if (!printing_)
        return;
    // The unfinished page is discarded without being written; pages saved earlier stay on disk and
    // in ImageFiles.
    if (IsImageOutput()) {
        canvas_.reset();
        if (painter_)
            painter_->end();
        painter_.reset();
        image_.reset();
        printing_ = false;
        pageNumber_ = 0;
        return;
    }
    // The job is aborted before the painter is ended.
    printer_->abort();
    canvas_.reset();
    painter_->end();
    painter_.reset();
    printing_ = false;
    pageNumber_ = 0;
}

bool TPrinter::Setup()
{
    // The dialog edits the shared QPrinter directly.
    return TDialogs::Get().PrintSetup(*printer_);
}
