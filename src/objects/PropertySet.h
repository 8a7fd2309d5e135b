#pragma once
// The property set: one bit per property row of the designer's property panel.
#include <bitset>
#include <initializer_list>

constexpr int PropertyRowCount = 112;
using TPropertySet = std::bitset<PropertyRowCount>;

inline TPropertySet MakePropertySet(std::initializer_list<int> bits)
{
    TPropertySet s;
    for (int b : bits)
        if (b >= 0 && b < PropertyRowCount)
            s.set(static_cast<size_t>(b));
    return s;
}

// True when every bit of sub is in set (an empty sub is a subset of every set).
inline bool IsSubset(const TPropertySet& sub, const TPropertySet& set)
{
    return (sub & ~set).none();
}

// The standard property sets of the kinds.
namespace PropertySets {
inline TPropertySet RichEdit() { return MakePropertySet({3, 4, 5, 6, 9, 23, 24, 26, 30, 33, 34, 44, 70, 71, 72, 73, 74}); }
inline TPropertySet RichEditCell() { return MakePropertySet({5, 9, 19, 23, 30, 33, 34, 45, 70, 71, 72, 73, 74}); }
inline TPropertySet DBForm() { return MakePropertySet({2, 5, 6, 9, 30, 34, 38, 40, 42, 43, 44, 48, 49, 50, 59, 60, 70, 71, 72, 73, 74, 85}); }
inline TPropertySet Header() { return MakePropertySet({6, 9, 23, 30, 33, 34, 45, 70, 71, 72, 73, 74, 80}); }
inline TPropertySet MultiPanel() { return MakePropertySet({3, 4, 5, 6, 23, 24, 26, 30, 33, 34, 70, 71, 72, 73, 74}); }
inline TPropertySet EditLabel() { return MakePropertySet({3, 4, 5, 6, 23, 24, 25, 26, 27, 28, 30, 31, 33, 34, 36, 70, 71, 72, 73, 74}); }
inline TPropertySet Barcode() { return MakePropertySet({3, 4, 6, 24, 31, 33, 64, 65, 66, 67, 68, 69, 79, 83, 84, 85, 88, 90, 105}); }
inline TPropertySet Grid() { return MakePropertySet({3, 4, 5, 6, 23, 24, 30, 31, 33, 34, 37, 52, 53, 54, 55, 56, 57, 70, 71, 73, 74}); }
// The report table while it has a data source; without one it offers neither grouping, bands nor
// columns' fields (bits 96, 97, 98, 110).
inline TPropertySet Report() { return MakePropertySet({3, 4, 5, 6, 23, 24, 30, 31, 33, 34, 52, 54, 55, 56, 57, 70, 71, 73, 85, 88, 90, 96, 97, 98, 110}); }
inline TPropertySet RowColPanel() { return MakePropertySet({23, 27, 28, 30, 31, 62, 63, 70, 71, 72, 73, 74}); }
inline TPropertySet ColPanel() { return MakePropertySet({5, 12, 13, 28, 30, 31, 74}); }
inline TPropertySet STColPanel() { return MakePropertySet({5, 12, 13, 28, 30, 31, 74}); }
inline TPropertySet STGrid() { return MakePropertySet({3, 4, 5, 6, 13, 14, 15, 16, 17, 18, 20, 21, 22, 24, 30, 31, 33, 37, 52, 53, 70, 71, 73, 74}); }
inline TPropertySet DBGrid() { return MakePropertySet({3, 4, 5, 6, 13, 14, 15, 16, 17, 18, 24, 26, 30, 31, 33, 37, 70, 71, 73, 84, 85, 88, 90}); }
inline TPropertySet DBEdit() { return MakePropertySet({3, 4, 5, 6, 23, 24, 25, 26, 27, 28, 30, 31, 33, 34, 70, 71, 72, 73, 74, 84, 85, 88, 90}); }
inline TPropertySet DBMemo() { return MakePropertySet({3, 4, 5, 6, 24, 26, 31, 33, 70, 71, 72, 73, 84, 85, 88, 90}); }
inline TPropertySet DBImage() { return MakePropertySet({5, 6, 33, 70, 71, 72, 73, 84, 85, 88, 90}); }
inline TPropertySet Navigator() { return MakePropertySet({3, 4, 5, 6, 85, 88, 90}); }
inline TPropertySet Chart() { return MakePropertySet({3, 4, 5, 6, 9, 23, 24, 30, 31, 33, 34, 70, 71, 72, 73, 74, 84, 85, 88, 90}); }
inline TPropertySet Project() { return MakePropertySet({2, 35, 76, 81}); }
inline TPropertySet Designer() { return MakePropertySet({30, 59, 60, 77, 109}); }
} // namespace PropertySets
