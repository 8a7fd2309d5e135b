// The label sheet catalogue's settings file EtikettenTabelle.KVE, read as the catalogue reads it
// when its window opens (a file that does not read is refused, the protection copy looked for),
// and the same bytes as a gLabels template file to import.
#include "fuzz/FuzzSupport.h"
#include "report/EtikettenTabelle.h"

TFuzzReader FuzzReader()
{
    TFuzzReader r;
    const auto readSettings = ReadFile(QStringLiteral(".KVE"), [](const QString& path) {
        TEtikettenTabelle catalogue;
        catalogue.Load(path);
        catalogue.Geometry(catalogue.RowCount() - 1);
    });
    r.Read = [readSettings](const QByteArray& input) {
        readSettings(input);
        TEtikettenTabelle catalogue;
        QString reason;
        if (catalogue.ImportGLabelsXml(input, reason) > 0)
            catalogue.Geometry(catalogue.RowCount() - 2);
    };
    // The built-in catalogue, one with rows of its own (an object file's row among them), and a
    // small gLabels template.
    r.Seeds = [](const QString& samples, const QString& dir) {
        TEtikettenTabelle catalogue;
        WriteSeed(dir, QStringLiteral("builtin.KVE"), catalogue.SettingsBytes());
        catalogue.SetCell(TEtikettenTabelle::colName, 13, QStringLiteral("Folder"));
        catalogue.SetCell(TEtikettenTabelle::colL, 13, QStringLiteral("190"));
        catalogue.SetCell(TEtikettenTabelle::colB, 13, QStringLiteral("61,5"));
        catalogue.AddLabelRow(samples + QStringLiteral("/Label.KvO"), 240, 144);
        catalogue.NewRow();
        WriteSeed(dir, QStringLiteral("rows.KVE"), catalogue.SettingsBytes());
        WriteSeed(dir, QStringLiteral("sheets.template"),
                  "<Glabels-templates><Template brand=\"K\" part=\"1\"><Label-rectangle width=\"180pt\" "
                  "height=\"108pt\"><Layout nx=\"3\" ny=\"7\" x0=\"7mm\" y0=\"15mm\" dx=\"187pt\" dy=\"108pt\"/>"
                  "</Label-rectangle></Template><Template brand=\"K\" part=\"2\"><Label-round radius=\"2cm\">"
                  "<Layout nx=\"4\" ny=\"6\" x0=\"1cm\" y0=\"1cm\" dx=\"45mm\" dy=\"1.7in\"/></Label-round>"
                  "</Template><Template brand=\"K\" part=\"3\" equiv=\"1\"/></Glabels-templates>");
    };
    return r;
}
