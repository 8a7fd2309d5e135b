// String grid benchmark: a grid of 50 columns and 200 rows (10,000 rich-text cells) is created,
// laid out, saved and loaded again; the same number of plain rich-text objects in a container go
// through the same four steps in the same run. Prints the ratios against their targets:
//   the grid's four steps      <= 1.5 x the plain objects' four steps
//   the grid's four steps      <= one second
// The steps are timed in the processor time of the program's thread, so that other programs busy
// on the same machine do not count; the wall-clock times are printed as well.
#include "grids/DynStrGrid.h"
#include "objects/ObjectList.h"
#include "platform/MemoryStream.h"
#include "platform/Screen.h"
#include "shell/Variable.h"
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <memory>

namespace {
constexpr int kColumns = 50;
constexpr int kRows = 200;

struct Steps {
    double Create = 0, Layout = 0, Save = 0, Load = 0;
    double Wall = 0;
    double Total() const { return Create + Layout + Save + Load; }
};

// Milliseconds of the thread's processor time.
double CpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

// The processor time since the last lap.
struct Lap {
    double at = CpuMs();
    double operator()()
    {
        const double now = CpuMs(), ms = now - at;
        at = now;
        return ms;
    }
};

// Loads one list entry into a fresh container as a file is read: with the loading flag set.
TComponent* ReadBack(TMemoryStream& s, TDynRichEdit* into)
{
    s.SetPosition(0);
    TDynPanel* previous = CurrentParent;
    CurrentParent = into;
    Loading = true;
    TObjectList reader;
    TComponent* o = reader.ReadEntry(s);
    Loading = false;
    CurrentParent = previous;
    into->Children->Add(o);
    return o;
}

// The four steps on one set of objects: make puts them into a container and returns what is
// saved; layOut lays out what was made, and again what was read back.
template <class Make, class LayOut>
Steps Time(QWidget& window, Make make, LayOut layOut)
{
    Steps st;
    DrawRect = TDrawRect{0, 0, 0, 0, 0, 0, 800, 600};
    TDynRichEdit holder(nullptr, &window);
    TDynRichEdit target(nullptr, &window);
    QElapsedTimer wall;
    wall.start();
    Lap t;
    TDynPanel* made = make(holder);
    st.Create = t();
    layOut(made);
    st.Layout = t();
    TMemoryStream s;
    TObjectList writer;
    writer.WriteEntry(s, made);
    st.Save = t();
    auto* copy = dynamic_cast<TDynPanel*>(ReadBack(s, &target));
    if (!copy || copy->Children->Count() != kColumns * kRows) {
        std::fprintf(stderr, "the %d objects did not load\n", kColumns * kRows);
        std::exit(1);
    }
    layOut(copy);
    st.Load = t();
    st.Wall = wall.nsecsElapsed() / 1e6;
    // What the event loop would have done meanwhile, before everything goes (not measured).
    QCoreApplication::sendPostedEvents();
    return st;
}

Steps RunGrid(QWidget& window)
{
    return Time(
        window,
        [](TDynRichEdit& holder) -> TDynPanel* {
            DrawRect = TDrawRect{0, 0, 0, 0, 10, 10, 10 + kColumns * 40 + 8, 10 + kRows * 20 + 8};
            auto* grid = new TDynStrGrid(&holder, &holder, kcGrid, kRows, kColumns);
            holder.Children->Add(grid);
            return grid;
        },
        [](TDynPanel* grid) {
            grid->UpdateLayout();
            grid->show();
        });
}

Steps RunPlain(QWidget& window)
{
    return Time(
        window,
        [](TDynRichEdit& holder) -> TDynPanel* {
            for (int r = 0; r < kRows; ++r)
                for (int c = 0; c < kColumns; ++c) {
                    DrawRect = TDrawRect{0, 0, 0, 0, 4 + c * 40, 4 + r * 20, 4 + c * 40 + 39, 4 + r * 20 + 19};
                    auto* o = new TDynRichEdit(&holder, &holder);
                    holder.Children->AppendUnchecked(o);
                    o->OwnerList = holder.Children.get();
                }
            return &holder;
        },
        [](TDynPanel* container) {
            for (TComponent* c : container->Children->All()) {
                auto* o = static_cast<TDynPanel*>(c);
                o->UpdateLayout();
                o->show();
            }
        });
}

const char* Verdict(double ratio, double target)
{
    return ratio <= target ? "met" : "missed";
}

void Print(const char* what, const Steps& s)
{
    std::printf("%-24s create %6.1f  layout %6.1f  save %6.1f  load %6.1f  total %6.1f ms (wall %6.1f)\n", what,
                s.Create, s.Layout, s.Save, s.Load, s.Total(), s.Wall);
}
} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    InitVariables(QDir::tempPath());
    FillTextDefaults();
    TScreen::Override(96, 1280, 1024);
    QWidget window;
    window.resize(1200, 900);

    // The best of three interleaved rounds: the machine may be busy.
    Steps grid, plain;
    double bestGrid = 1e300, bestPlain = 1e300;
    for (int round = 0; round < 3; ++round) {
        const Steps g = RunGrid(window);
        if (g.Total() < bestGrid) {
            bestGrid = g.Total();
            grid = g;
        }
        const Steps p = RunPlain(window);
        if (p.Total() < bestPlain) {
            bestPlain = p.Total();
            plain = p;
        }
    }
    std::printf("%d cells (%d columns, %d rows)\n", kColumns * kRows, kColumns, kRows);
    Print("grid", grid);
    Print("plain rich-text objects", plain);
    const double ratio = grid.Total() / plain.Total();
    const double second = grid.Total() / 1000.0;
    std::printf("\nratio grid / plain objects     %.2f  (target <= 1.5)  %s\n", ratio, Verdict(ratio, 1.5));
    std::printf("ratio grid / one second        %.2f  (target <= 1.0)  %s\n", second, Verdict(second, 1.0));
    return 0;
}
