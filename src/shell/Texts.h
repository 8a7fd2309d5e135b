#pragma once

// The text table: every user-visible word of the designer and of the objects it builds is read
// from here by its fixed index ("text N"). The table is empty at program start; the designer
// fills the English defaults once, early in its constructor, before it builds any control.

#include <QString>

// The classic table holds entries 0..500; the program's own texts (messages the classic table
// has no words for) follow from 501 on.
constexpr int ClassicTextCount = 501;
constexpr int TextCount = 740;

// Writes every English default and clears entries 81, 82, 219..223, 287 and 288.
// Entries without a default are left as they are (empty unless a loader has set them).
void FillTextDefaults();

// Entry n of the table. An index outside 0..TextCount-1 reads as an empty string.
const QString& Texts(int n);

// Replaces entry n (for a loader of replacement texts); an index outside the table is ignored.
void SetText(int n, const QString& text);

// Names offered by the language row; entry 0 is set by the designer, the others stay empty.
extern QString LanguageNames[6];
