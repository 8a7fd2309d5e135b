/*
 * Tests the global text table, which Texts reads and SetText and FillTextDefaults write. A count
 * taken during static initialisation shows that the table starts empty. Every later test calls
 * FillTextDefaults first, because the table is shared and tests may run in any order. The checks
 * cover the exact bytes of sampled defaults, entries with no default, refilling after overrides,
 * and indices outside 0..TextCount-1.
 */
#include "shell/Texts.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

// Only the first ClassicTextCount entries are counted, so entries beyond that index never add to
// the total.
int NonEmptyTexts()
{
    int count = 0;
    for (int n = 0; n < ClassicTextCount; ++n)
        if (!Texts(n).isEmpty())
            ++count;
    return count;
}

// Taken during static initialisation, before main() and before any test can fill the table.
const int TextsSetAtStart = NonEmptyTexts();

} // namespace

TEST(Texts, TableIsEmptyUntilDefaultsAreFilled)
{
    EXPECT_EQ(TextsSetAtStart, 0);
}

TEST(Texts, DefaultsAreExactToTheByte)
{
    FillTextDefaults();
    struct Case {
        int n;
        const char* utf8;
    };
    const Case cases[] = {
        {0, "Serialprint"},
        {7, "Displaytime "},
        {91, "Distance  vert."},
        {113, "--- All Groups ---"},
        {122, "bin\xC3\xA4r"},
        {155, " stored successfully"},
        {165, "Font Size|Select font size"},
        {229, "s wrapped text to a strin"},
        {274, "- No Datafield -"},
        {330, "Groupfooter "},
        {341, "Database Aaias:"},
        {344, "Query "},
        {400, "support@kivotek.example"},
        {421, "Sorterror"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Texts(c.n).toUtf8(), QByteArray(c.utf8)) << "text " << c.n;
    // 122 holds one non-ASCII letter, not two mis-decoded bytes.
    EXPECT_EQ(Texts(122).size(), 5);
}

TEST(Texts, EntriesWithoutDefaultReadEmpty)
{
    FillTextDefaults();
    for (int n : {81, 82, 131, 219, 223, 287, 352, 353, 419, 422, 423, 500})
        EXPECT_TRUE(Texts(n).isEmpty()) << "text " << n;
    // 334 listed defaults plus the support address; anything else is a slip in the table.
    EXPECT_EQ(NonEmptyTexts(), 335);
}

TEST(Texts, FillingAgainRestoresDefaultsAndClearsTheClearedEntries)
{
    FillTextDefaults();
    SetText(158, QStringLiteral("Falsche Version!"));
    SetText(81, QStringLiteral("leftover"));
    SetText(220, QStringLiteral("leftover"));
    EXPECT_EQ(Texts(158), QStringLiteral("Falsche Version!"));
    // A refill must reset every entry, both those that have a default and those that have none,
    // such as 81 and 220.
    FillTextDefaults();
    EXPECT_EQ(Texts(158), QStringLiteral("Bad version!"));
    EXPECT_TRUE(Texts(81).isEmpty());
    EXPECT_TRUE(Texts(220).isEmpty());
}

TEST(Texts, OutOfRangeIndexReadsEmptyAndIsNeverWritten)
{
    FillTextDefaults();
    // The cases cover the index just below zero, the first two past the end, and both extremes of
    // int.
    for (int n : {-1, TextCount, TextCount + 1, INT_MIN, INT_MAX}) {
        SetText(n, QStringLiteral("x"));
        EXPECT_TRUE(Texts(n).isEmpty()) << "index " << n;
    }
    // The neighbours inside the table are untouched.
    EXPECT_EQ(Texts(0), QStringLiteral("Serialprint"));
    // The last valid index has no default. It must still be empty after SetText(TextCount, ...),
    // which shows that the write one past the end did not land on it.
    EXPECT_TRUE(Texts(TextCount - 1).isEmpty());
}
