#pragma once
// TPrinter: the one process-wide printer. Over QPrinter: the system's printers when there are
// any; otherwise a PDF printer at 180 x 180 dpi on an A4 page of 1488 x 2104 dots.
#include "platform/Canvas.h"
#include <QPrinter>
#include <QStringList>
#include <memory>

class TPrinter {
public:
    static TPrinter& Get();

    QStringList Printers() const;        // the system's printers
    bool HasPrinters() const { return !Printers().isEmpty(); }
    bool IsPdf() const;                  // printing into a PDF file
    int PrinterIndex() const { return printerIndex_; }
    bool SetPrinterIndex(int index);     // -1: the PDF printer

    // Device capabilities of the current printer.
    int DpiX() const;
    int DpiY() const;
    int PageWidthDots() const;           // physical page
    int PageHeightDots() const;
    int OffsetX() const;                 // physical offset of the printable area
    int OffsetY() const;

    // The PDF file the next document goes to; empty asks through the file dialog at BeginDoc.
    void SetOutputFile(const QString& path) { outputFile_ = path; }
    const QString& OutputFile() const { return outputFile_; }

    bool BeginDoc(const QString& title = QString());
    bool NewPage();
    bool EndDoc();
    void Abort();
    bool Printing() const { return printing_; }
    int PageNumber() const { return pageNumber_; }
    // Counts the documents begun, so that what is said once per print can tell prints apart.
    int DocumentNumber() const { return documentNumber_; }
    TCanvas* Canvas() { return canvas_.get(); }
    QPrinter& Device() { return *printer_; }
    // Runs the printer set-up dialog; true when the user confirmed it.
    bool Setup();
    // The paper of the pages. On the PDF printer A4 upright is the page of 1488 x 2104 dots;
    // every other paper takes its size at the printer's resolution.
    void SetPaper(const QPageSize& size, QPageLayout::Orientation orientation);
    QPageSize Paper() const;
    QPageLayout::Orientation PaperOrientation() const;

    // Asks through the print dialog where the next document goes: a system printer, or a PDF file,
    // which is always offered. A PDF file chosen instead of a system printer is printed on the
    // paper of that printer, and RestoreOutput gives the printer back after the document. False
    // when the dialog was cancelled.
    bool ChooseOutput(const QString& title);
    void RestoreOutput();

    // Pages as pictures: while set, every page of a document is written as dir/page-NNNN.png
    // (from 0001 in each document) at dpi dots per inch on the current paper instead of being
    // printed. An empty dir prints again.
    void SetImageOutput(const QString& dir, int dpi);
    bool IsImageOutput() const { return !imageDir_.isEmpty(); }
    // The pictures the last document wrote; false from EndDoc when one could not be written.
    const QStringList& ImageFiles() const { return imageFiles_; }

    // The resolution of the PDF printer (180 dpi unless changed).
    void SetPdfResolution(int dpi);
    // Back to the start state (tests).
    void Reset();

private:
    TPrinter();
    void ConfigurePdf();
    // The page of the printer (or the PDF printer) in its own dots.
    QSize PrinterPageDots() const;
    bool BeginImagePage();
    bool SaveImagePage();
    std::unique_ptr<QPrinter> printer_;
    std::unique_ptr<QPainter> painter_;
    std::unique_ptr<TCanvas> canvas_;
    int printerIndex_ = -1;
    QSize pdfDots_;
    bool printing_ = false;
    int pageNumber_ = 0;
    int documentNumber_ = 0;
    QString outputFile_;
    // The printer before ChooseOutput took a PDF file instead (index -2: nothing to give back).
    int restoreIndex_ = -2;
    QPageSize restorePaper_;
    QPageLayout::Orientation restoreOrientation_ = QPageLayout::Portrait;
    QString imageDir_;
    int imageDpi_ = 0;
    std::unique_ptr<QImage> image_;
    QStringList imageFiles_;
    bool imagesWritten_ = true;
};
