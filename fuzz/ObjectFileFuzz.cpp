// The object file reader, as the designer's Load object reads one into a form of the open project.
#include "fuzz/FuzzSupport.h"
#include "objects/DYNProject.h"
#include "objects/DynDBForm.h"
#include "objects/ObjectList.h"
#include "shell/Variable.h"
#include <QWidget>

TFuzzReader FuzzReader()
{
    TFuzzReader r;
    r.Read = ReadFile(QStringLiteral(".KvO"), [](const QString& path) {
        QWidget host;
        host.resize(1024, 768);
        TDYNProject project(nullptr, &host);
        TDynDBForm* form = project.NewForm();
        CurrentParent = form;
        CurrentForm = form;
        CurrentList = form->Children.get();
        Loading = true;
        TObjectList loaded;
        loaded.LoadFromFile(path);
        Loading = false;
        // What was read joins the form, as a pasted object does, and goes with the project.
        for (TComponent* object : loaded.All())
            if (TDynPanel* p = dynamic_cast<TDynPanel*>(object); p && !dynamic_cast<TDynDBForm*>(p)) {
                form->Children->Add(p);
                p->OwnerList = form->Children.get();
            }
        loaded.UnlinkAll();
    });
    // Every object of the sample projects' forms, each in an object file of its own.
    r.Seeds = [](const QString& samples, const QString& dir) {
        int n = 0;
        for (const QString& file : SampleProjects(samples)) {
            QWidget host;
            host.resize(1024, 768);
            TDYNProject project(nullptr, &host);
            if (!project.LoadProject(file))
                continue;
            for (int f = 0; f < project.FormCount(); ++f) {
                TDynDBForm* form = project.Form(f);
                form->Activate();
                for (int i = 0; i < form->Children->Count(); ++i)
                    if (TDynPanel* p = form->Children->Panel(i))
                        TObjectList::SaveObjectToFile(p, QStringLiteral("%1/object%2.KvO").arg(dir).arg(++n));
                TObjectList::SaveObjectToFile(form, QStringLiteral("%1/object%2.KvO").arg(dir).arg(++n));
            }
        }
    };
    return r;
}
