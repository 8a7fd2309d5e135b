/*
 * Holds the program-wide settings, metrics and pointers that the designer, the report objects and
 * the batch tool share, and gives them their starting values. InitVariables puts them back to
 * those values and sets WorkDir from the program directory. It also reads numbers from text and
 * supplies geometry, week-number and date-period helpers. TakePrinterMetrics fills the page and
 * printer globals that MaxSurfacePixels reads. Until TakePrinterMetrics has run, those globals are
 * zero and MaxSurfacePixels falls back to a fixed page size.
 */
#include "shell/Variable.h"
#include "shell/NumberReader.h"
#include "platform/Dialogs.h"
#include "platform/FormatSettings.h"
#include "platform/Printer.h"
#include "platform/Screen.h"
#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <cmath>
#include <stdexcept>

TVersion DesignerVersion;
TVersion FileVersion;
int LanguageIndex = 0;
int GridStep = 20;
bool SnapToGrid = true;
// The characters ReadNumber keeps; ',' and '.' both become the locale's decimal separator, and a
// '-' is dropped, so "-3" reads as 3.
QString NumericChars = QStringLiteral(",.0123456789");
double ZoomPercent = 100.0;
double ZoomFactor = 1.0;
double LastZoomPercent = 100.0;
TColor DesignerColor = clInfoBk;
TDrawRect DrawRect{0, 0, 10, 10, 0, 0, 0, 0};
double PixelsPerMmX = 0, PixelsPerMmY = 0;
double FormPixelsPerMmX = 0, FormPixelsPerMmY = 0;
int PrinterDpiX = 0, PrinterDpiY = 0;
double ScreenPerPrinterX = 0, ScreenPerPrinterY = 0;
int PageWidthDots = 0, PageHeightDots = 0;
int PageOffsetX = 0, PageOffsetY = 0;
TRect PrintMargins;
int PrintableWidthDots = 0, PrintableHeightDots = 0;
int PageHeightPixels = 0;
QString WorkDir;
QString ConfigFileName;
QString CurrentFileName;
bool RulersVisible = false;
bool HelpLinesVisible = false;
TModifiedFlag Modified;
bool Loading = false;
bool AllLocked = false;
bool PaintingForOutput = false;
bool PrintAllPages = false;
int FileScreenWidth = 0, FileScreenHeight = 0;
double ScreenScaleX = 0, ScreenScaleY = 0;
TObjectgenerator* TheDesigner = nullptr;
TDynPanel* SelectedObject = nullptr;
TDynPanel* PreviousObject = nullptr;
TObjectList* CurrentList = nullptr;
TDynPanel* CurrentParent = nullptr;
TDynDBForm* CurrentForm = nullptr;
int PendingKind = NoPendingKind;
bool KeepLogicalValues = false;
bool ObjectFileMode = false;
TMemoryStream* SharedStream = nullptr;

const std::array<QString, 3> HAlignNames = {QStringLiteral("LeftJustify"), QStringLiteral("Center"),
                                            QStringLiteral("RightJustify")};
const std::array<QString, 3> VAlignNames = {QStringLiteral("Top"), QStringLiteral("Center"), QStringLiteral("Bottom")};

namespace {
// Entry i holds exactly i spaces, so entry 0 is the empty string and entry 29 is the longest.
std::array<QString, 30> MakeSpaceStrings()
{
    std::array<QString, 30> a;
    for (int i = 0; i < 30; ++i)
        a[static_cast<size_t>(i)] = QString(i, ' ');
    return a;
}
} // namespace

const std::array<QString, 30> SpaceStrings = MakeSpaceStrings();
const std::array<QString, 6> DatePartNames = {QStringLiteral("Datum"), QStringLiteral("Jahr"),
                                              QStringLiteral("Quartal"), QStringLiteral("Monat"),
                                              QStringLiteral("Woche"), QStringLiteral("Tag")};
const QString TitleNotExist = QStringLiteral("notExist");
const QString TitleUntitled = QStringLiteral("Untitled");
const QString TextFileFilter = QStringLiteral("Rich Textfiles (*.RTF)|*.RTF|Text Files (*.TXT)|*.TXT|All Files (*.*)|*.*");
const QString ObjectFileFilter =
    QStringLiteral("Objectfiles (*.KvO)|*.KvO|Objecbackuptfiles (*.~KvO)|*.~KvO|All files (*.*)|*.*");
const QString ProjectFileFilter = QStringLiteral(
    "Reportfiles (*.KvR)|*.KvR|ReportBackupfiles (*.~KvR)|*.~KvR|  tmpBackupfiles (*.~~KvR)|*.~~KvR|  All files (*.*)|*.*");
const QString OpenFileFilter = QStringLiteral(
    "Reportfiles (*.KvR)|*.KvR|ReportBackupfiles (*.~KvR)|*.~KvR|tmpBackupfiles (*.~~KvR)|*.~~KvR|Objectfiles "
    "(*.KvO)|*.KvO|Objecbackuptfiles (*.~KvO)|*.~KvO|All files (*.*)|*.*");
const QString ExtProject = QStringLiteral(".KvR");
const QString ExtProjectBackup = QStringLiteral(".~KvR");
const QString ExtProjectTemp = QStringLiteral(".~~KvR");
const QString ExtObject = QStringLiteral(".KvO");
const QString ExtObjectBackup = QStringLiteral(".~KvO");
const QString HelpFileName = QStringLiteral("Pellumin Help 5  8  2002.hlp");
const QString NoPrinterWarning = QStringLiteral("Kein Drucker vorhanden, 180dpi/ A4 wird gewählt !");

// Gives the globals the same values as their initializers, so a second call starts from the same
// state as program start. WorkDir is the exception: it comes from programDir.
void InitVariables(const QString& programDir)
{
    DesignerVersion = {};
    FileVersion = {};
    LanguageIndex = 0;
    GridStep = 20;
    SnapToGrid = true;
    NumericChars = QStringLiteral(",.0123456789");
    ZoomPercent = 100.0;
    ZoomFactor = 1.0;
    LastZoomPercent = 100.0;
    DesignerColor = clInfoBk;
    DrawRect = TDrawRect{0, 0, 10, 10, 0, 0, 0, 0};
    PixelsPerMmX = PixelsPerMmY = 0;
    FormPixelsPerMmX = FormPixelsPerMmY = 0;
    PrinterDpiX = PrinterDpiY = 0;
    ScreenPerPrinterX = ScreenPerPrinterY = 0;
    PageWidthDots = PageHeightDots = 0;
    PageOffsetX = PageOffsetY = 0;
    PrintMargins = {};
    PrintableWidthDots = PrintableHeightDots = 0;
    PageHeightPixels = 0;
    // WorkDir is made absolute and ends with '/', so a file name can be appended directly;
    // "/opt/app" becomes "/opt/app/".
    WorkDir = QDir(programDir).absolutePath();
    if (!WorkDir.endsWith('/'))
        WorkDir += '/';
    ConfigFileName.clear();
    CurrentFileName.clear();
    RulersVisible = HelpLinesVisible = false;
    Modified = Loading = AllLocked = PaintingForOutput = false;
    PrintAllPages = false;
    FileScreenWidth = FileScreenHeight = 0;
    ScreenScaleX = ScreenScaleY = 0;
    TheDesigner = nullptr;
    SelectedObject = PreviousObject = nullptr;
    CurrentList = nullptr;
    CurrentParent = nullptr;
    CurrentForm = nullptr;
    PendingKind = NoPendingKind;
    KeepLogicalValues = ObjectFileMode = false;
    SharedStream = nullptr;
}

// Drops every character not in NumericChars and maps both separators to the current one, so "1,5
// kg" becomes "1.5" under a '.' locale. Empty or non-finite results give nullopt.
std::optional<double> ReadNumber(const QString& text)
{
    const QChar sep = FormatSettings().DecimalSeparator;
    QString kept;
    for (QChar c : text) {
        if (!NumericChars.contains(c))
            continue;
        kept += (c == ',' || c == '.') ? sep : c;
    }
    double value = 0;
    if (kept.isEmpty() || !TryStrToFloat(kept, value) || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// A text without a readable number yields 60.
double ParseNumber(const QString& text)
{
    return ReadNumber(text).value_or(60.0);
}

QString BoolText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// Both ends are inclusive: ("abcdef", 1, 3) gives "bcd". A negative start, an end before start or
// an end beyond the text give an empty string.
QString CopyChars(const QString& text, int start, int end)
{
    if (text.size() < end || start < 0 || end < start)
        return {};
    return text.mid(start, end - start + 1);
}

// Sorts the two corners so that Left <= Right and Top <= Bottom. X1/Y1 then become the top-left
// corner and X2/Y2 the bottom-right, whatever order the drag went in.
TDrawRect NormalizeRect(const TDrawRect& r)
{
    TDrawRect out;
    out.Left = std::min(r.X1, r.X2);
    out.Right = std::max(r.X1, r.X2);
    out.Top = std::min(r.Y1, r.Y2);
    out.Bottom = std::max(r.Y1, r.Y2);
    out.X1 = out.Left;
    out.Y1 = out.Top;
    out.X2 = out.Right;
    out.Y2 = out.Bottom;
    return out;
}

// Angle in degrees, counter-clockwise from the positive x axis, in [0, 360), with screen y growing
// downward. For p1 (0,0): p2 (10,-10) gives 45, p2 (10,10) gives -45 + 360 = 315, and p2 (-10,-10)
// gives -45 + 180 = 135. A vertical or zero-length line gives 90 when p2 is higher, otherwise 270.
double LineAngle(TPoint p1, TPoint p2)
{
    if (p1.X == p2.X)
        return p2.Y < p1.Y ? 90.0 : 270.0;
    double a = std::atan(double(p1.Y - p2.Y) / double(p2.X - p1.X)) * 180.0 / M_PI;
    if (p1.X < p2.X && p2.Y > p1.Y)
        a += 360.0;
    if (p1.X > p2.X)
        a += 180.0;
    return a;
}

// Distance to the infinite line through a and b, not to the segment, as a cross product over the
// length. For a (0,0), b (10,0) and p (5,3): |10*3| / 10 = 3.
double PointLineDistance(TPoint p, TPoint a, TPoint b)
{
    const double dx = b.X - a.X, dy = b.Y - a.Y;
    const double len = std::sqrt(dx * dx + dy * dy);
    if (len == 0) // a line of no length: the distance to its one point
        return PointDistance(p, a);
    return std::fabs(dx * p.Y - dy * p.X + dy * a.X - dx * a.Y) / len;
}

double PointDistance(TPoint p1, TPoint p2)
{
    const double dx = p1.X - p2.X, dy = p1.Y - p2.Y;
    return std::sqrt(dx * dx + dy * dy);
}

// Quadrants as on screen (y down): 1 is up-right, 2 up-left, 3 down-left, 4 down-right. Points on
// the vertical axis count as right and points on the horizontal axis as below, so the origin
// itself gives 4.
int Quadrant(TPoint origin, TPoint p)
{
    const bool left = p.X < origin.X;
    const bool above = p.Y < origin.Y;
    if (!left && above)
        return 1;
    if (left && above)
        return 2;
    if (left)
        return 3;
    return 4;
}

// Boundaries fall to the lower quadrant: 0 and 90 degrees give 1, and 180 gives 2. Negative angles
// and those above 270 give 4.
int AngleQuadrant(double radians)
{
    const double degrees = radians * 180.0 / M_PI;
    if (degrees >= 0 && degrees <= 90)
        return 1;
    if (degrees > 90 && degrees <= 180)
        return 2;
    if (degrees > 180 && degrees <= 270)
        return 3;
    return 4;
}

// Quarter from the month: May gives (5-1)/3+1 = 2. The week number is computed from the weekday of
// 1 January (w1) and of the day before the date. When w1 is 2..5, the days before the first full
// week count as week 1.
void DecodeDateParts(TDateTime date, TDateParts& parts)
{
    const QDate d = DateTimeToDate(date);
    parts.Year = d.year();
    parts.Month = d.month();
    parts.Quarter = (d.month() - 1) / 3 + 1;
    parts.DayOfWeek = DayOfWeek(date);
    parts.Week = 0;
    try {
        // An invalid date throws straight to the handler and leaves Week at 0.
        if (!d.isValid())
            throw std::runtime_error("invalid date");
        const QDate jan1(d.year(), 1, 1);
        const int w1 = DayOfWeek(DateToDateTime(jan1));
        const int wd = DayOfWeek(DateToDateTime(d) - 1); // Monday-based weekday of the date
        const int days = static_cast<int>(jan1.daysTo(d));
        int week = (days + 7 - wd + ((w1 >= 2 && w1 <= 5) ? 7 : 0)) / 7;
        const bool fromPreviousYear = week == 0;
        // Week 0 means the date belongs to the last week of the previous year; whether that week
        // is 52 or 53 comes from that year's 1 January and 31 December.
        if (fromPreviousYear) {
            const QDate prevJan1(d.year() - 1, 1, 1);
            const QDate prevDec31(d.year() - 1, 12, 31);
            if (DayOfWeek(DateToDateTime(prevJan1)) > 5)
                week = 52;
            else
                week = DayOfWeek(DateToDateTime(prevDec31)) >= 5 ? 53 : 52;
        }
        // Only a week 53 counted in the date's own year can be the first week of the next
        // one; a week 53 carried over from the previous year stays 53.
        if (week == 53 && !fromPreviousYear) {
            const QDate dec31(d.year(), 12, 31);
            if (w1 > 5 || DayOfWeek(DateToDateTime(dec31)) < 5)
                week = 1;
        }
        parts.Week = week;
    } catch (...) {
        parts.Week = 0;
    }
}

// Eight times the larger of the zoomed page area and the screen area. With the fallback page (1123
// x 1588 at zoom 1) and a 1920 x 1080 screen, the screen wins: 8 * 2,073,600 = 16,588,800.
qint64 MaxSurfacePixels()
{
    // Without printer metrics yet, an A3 page at 96 pixels per inch.
    double page = PageWidthDots * ScreenPerPrinterX * PageHeightDots * ScreenPerPrinterY;
    if (!(page > 0))
        page = 1123.0 * 1588.0;
    // Page area grows with the square of the zoom, which is capped to 1..16; a non-finite zoom
    // counts as 1.
    const double zoom = std::isfinite(ZoomFactor) ? std::clamp(ZoomFactor, 1.0, 16.0) : 1.0;
    const double screen = double(TScreen::Width()) * TScreen::Height();
    return static_cast<qint64>(8 * std::max(page * zoom * zoom, screen));
}

// Each side is first held to 1..32767, then the height shrinks to fit the pixel budget, and the
// width only if that was not enough. With a budget of 16,588,800, a 4000 x 10000 surface becomes
// 4000 x 4147.
void LimitSurfaceSize(int& width, int& height)
{
    constexpr int MaxSide = 32767;
    width = std::clamp(width, 1, MaxSide);
    height = std::clamp(height, 1, MaxSide);
    const qint64 most = MaxSurfacePixels();
    if (qint64(width) * height > most)
        height = static_cast<int>(std::max<qint64>(1, most / width));
    if (qint64(width) * height > most)
        width = static_cast<int>(std::max<qint64>(1, most / height));
}

// Levels follow the order of DatePartNames, so level 0 ("Datum") and level 5 ("Tag") both mean a
// day. Any other level gives nullopt.
std::optional<TDatePeriod> PeriodOfDateLevel(int level)
{
    switch (level) {
    case 0: case 5: return TDatePeriod::Day;
    case 1: return TDatePeriod::Year;
    case 2: return TDatePeriod::Quarter;
    case 3: return TDatePeriod::Month;
    case 4: return TDatePeriod::Week;
    default: return std::nullopt;
    }
}

// Returns the half-open period [start, end), where end is the first day of the next period; on
// false, start and end are left untouched. A Wednesday (dayOfWeek 3) starts its week two days
// earlier. August gives quarter month (7/3)*3+1 = 7, so the bounds are 1 July and 1 October.
bool PeriodBounds(TDateTime date, TDatePeriod period, TDateTime& start, TDateTime& end)
{
    // Beyond the years QDate handles arithmetic on the day count would overflow.
    constexpr double MaxDays = 1e9;
    if (!std::isfinite(date) || std::fabs(date) > MaxDays)
        return false;
    const QDate d = DateTimeToDate(date);
    if (!d.isValid())
        return false;
    QDate first, next;
    switch (period) {
    case TDatePeriod::Day:
        first = d;
        next = d.addDays(1);
        break;
    case TDatePeriod::Week:
        first = d.addDays(1 - d.dayOfWeek()); // QDate counts Monday as 1
        next = first.addDays(7);
        break;
    case TDatePeriod::Month:
        first = QDate(d.year(), d.month(), 1);
        next = first.addMonths(1);
        break;
    case TDatePeriod::Quarter:
        first = QDate(d.year(), (d.month() - 1) / 3 * 3 + 1, 1);
        next = first.addMonths(3);
        break;
    case TDatePeriod::Year:
        first = QDate(d.year(), 1, 1);
        next = first.addYears(1);
        break;
    }
    if (!first.isValid() || !next.isValid())
        return false;
    start = DateToDateTime(first);
    end = DateToDateTime(next);
    return true;
}

void CopyFontScaled(TFont& dest, const TFont& source)
{
    dest.Charset = source.Charset;
    dest.Color = source.Color;
    dest.SetHeight(source.Height());
    dest.Name = source.Name;
    dest.Bold = source.Bold;
    dest.Italic = source.Italic;
    dest.Underline = source.Underline;
    dest.StrikeOut = source.StrikeOut;
    dest.SetSize(RoundHalfEven(source.Size() * ZoomFactor));
}

// These use the form's pixels per mm, not the screen's. The mm direction returns 0 while that
// factor is unset (0 after InitVariables) instead of dividing by zero.
double MmToPixelsX(double mm) { return RoundHalfEven(mm * FormPixelsPerMmX); }
double MmToPixelsY(double mm) { return RoundHalfEven(mm * FormPixelsPerMmY); }
double PixelsToMmX(double pixels) { return FormPixelsPerMmX > 0 ? RoundHalfEven(pixels / FormPixelsPerMmX) : 0.0; }
double PixelsToMmY(double pixels) { return FormPixelsPerMmY > 0 ? RoundHalfEven(pixels / FormPixelsPerMmY) : 0.0; }

// An empty path is false.
bool DirectoryExists(const QString& path)
{
    return !path.isEmpty() && QFileInfo(path).isDir();
}

void TakePrinterMetrics()
{
    TakePrinterMetricsWith(TDialogs::Get());
}

// Only a real printer that is not the PDF one supplies its own metrics. Otherwise a warning is
// shown through the given dialogs, and 180 dpi is used with the PDF page or a 1488 x 2104 page.
void TakePrinterMetricsWith(TDialogs& dialogs)
{
    TPrinter& printer = TPrinter::Get();
    if (printer.HasPrinters() && !printer.IsPdf()) {
        PrinterDpiX = printer.DpiX();
        PrinterDpiY = printer.DpiY();
        PageWidthDots = printer.PageWidthDots();
        PageHeightDots = printer.PageHeightDots();
        PageOffsetX = printer.OffsetX();
        PageOffsetY = printer.OffsetY();
    } else {
        dialogs.MessageDlg(NoPrinterWarning, TMsgDlgType::Warning, mbOK);
        PrinterDpiX = PrinterDpiY = 180;
        // The page of the PDF printer: 1488 x 2104 dots (A4) unless another paper was set up.
        PageWidthDots = printer.IsPdf() ? printer.PageWidthDots() : 1488;
        PageHeightDots = printer.IsPdf() ? printer.PageHeightDots() : 2104;
        PageOffsetX = PageOffsetY = NoPrinterOffset;
    }
    // Each margin is the printer's offset plus 10, or 10 when there is no positive offset; left
    // equals right and top equals bottom.
    const int mx = PageOffsetX > 0 ? PageOffsetX + 10 : 10;
    const int my = PageOffsetY > 0 ? PageOffsetY + 10 : 10;
    PrintMargins = TRect(mx, my, mx, my);
    // At 96 ppi and 180 dpi one printer dot is 0.533 screen pixels, so 2084 printable dots of
    // height give a PageHeightPixels of 1111. PixelsPerMm becomes 96 / 25.4, about 3.78.
    const double ppi = TScreen::PixelsPerInch();
    ScreenPerPrinterX = ppi / PrinterDpiX;
    ScreenPerPrinterY = ppi / PrinterDpiY;
    PixelsPerMmX = PixelsPerMmY = ppi / 25.4;
    PrintableWidthDots = PageWidthDots - PrintMargins.Left - PrintMargins.Right;
    PrintableHeightDots = PageHeightDots - PrintMargins.Top - PrintMargins.Bottom;
    PageHeightPixels = RoundHalfEven(PrintableHeightDots * ScreenPerPrinterY);
}
