#pragma once
// What every fuzz target shares: a headless application with the program's settings, dialogs that
// show nothing, a scratch directory, and the making of start inputs.
//
// A fuzz target is one file fuzz/<Name>Fuzz.cpp (the build makes the program fuzz-<name> of it and
// scripts/fuzz-smoke.sh runs it) that defines FuzzReader(): what the reader does with one input, and
// how the start inputs are made from the sample projects. A new reader joins the fuzzing with such
// a file, for instance the label-sheet settings file:
//
//     TFuzzReader FuzzReader() { return {ReadFile(".KVE", [](const QString& f) { ... read f ... }), {}}; }
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>

struct TFuzzReader {
    // Reads one input; everything it makes must be gone again when it returns.
    std::function<void(const QByteArray& input)> Read;
    // Writes start inputs into dir (one file each), made from the sample projects that
    // "kivotek-batch demo" wrote into samples. May be empty: the smoke run then starts from the
    // fixtures alone.
    std::function<void(const QString& samples, const QString& dir)> Seeds;
};

// Defined by each fuzz target.
TFuzzReader FuzzReader();

// A scratch directory for the whole run, with a closing '/'.
QString ScratchDir();

// Writes the input to a file with the given extension in the scratch directory (always the same
// name, so nothing piles up) and gives the reader its path.
std::function<void(const QByteArray&)> ReadFile(const QString& extension,
                                                std::function<void(const QString& path)> reader);

// Writes bytes to dir/name; false when that fails.
bool WriteSeed(const QString& dir, const QString& name, const QByteArray& bytes);

// The sample project files (*.KvR) in the samples directory.
QStringList SampleProjects(const QString& samples);
