// The RTF reader (rich-text blocks of project files, the text editor's files), and the writer on
// what it read.
#include "fuzz/FuzzSupport.h"
#include "objects/DYNProject.h"
#include "objects/DynDBForm.h"
#include "objects/DynRichEdit.h"
#include <QDir>
#include <QFile>
#include <QWidget>

namespace {
// Every rich-text block of the objects in a list and below.
void CollectRtf(const TObjectList& list, QList<QByteArray>& out)
{
    for (int i = 0; i < list.Count(); ++i) {
        TDynPanel* p = list.Panel(i);
        if (!p)
            continue;
        if (auto* rich = dynamic_cast<TDynRichEdit*>(p); rich && rich->RichText)
            out << rich->RichText->SaveRtf();
        CollectRtf(*p->Children, out);
    }
}
} // namespace

TFuzzReader FuzzReader()
{
    TFuzzReader r;
    r.Read = [](const QByteArray& input) {
        // As an object takes its block: read, laid out at a width, written again.
        TLRichEdit edit(nullptr);
        if (edit.LoadRtf(input)) {
            edit.SetLayoutWidth(300);
            edit.LineCount();
            edit.SaveRtf();
        }
    };
    r.Seeds = [](const QString& samples, const QString& dir) {
        int n = 0;
        for (const QString& file : SampleProjects(samples)) {
            QWidget host;
            TDYNProject project(nullptr, &host);
            if (!project.LoadProject(file))
                continue;
            QList<QByteArray> blocks;
            for (int f = 0; f < project.FormCount(); ++f)
                CollectRtf(*project.Form(f)->Children, blocks);
            for (const QByteArray& b : blocks)
                WriteSeed(dir, QStringLiteral("block%1.rtf").arg(++n), b);
        }
    };
    return r;
}
