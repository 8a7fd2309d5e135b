#include "shell/TestprogrammUnit1.h"
#include "platform/Color.h"
#include "shell/OstrevoReportGenerator.h"
#include <QCloseEvent>
#include <QPalette>

TForm1::TForm1()
{
    setWindowTitle(QStringLiteral("Form1"));
    QPalette pal = palette();
    pal.setColor(QPalette::Window, ToQColor(clBtnFace));
    setPalette(pal);
    resize(740, 446);
    FormCreate();
}

TForm1::~TForm1()
{
    // The host and the designer inside it go before the window's other children.
    disconnect(designerGone_);
    delete host_;
}

void TForm1::FormCreate()
{
    auto* central = new QWidget(this);
    setCentralWidget(central);
    host_ = new TOstrevoReportGenerator(this, central);
    // The program is its designer: once "Exit" has freed it, the window closes and the program
    // ends with it.
    if (QWidget* designer = host_->DesignerWidget)
        designerGone_ = connect(designer, &QObject::destroyed, this, &QWidget::close, Qt::QueuedConnection);
}

void TForm1::closeEvent(QCloseEvent* e)
{
    if (host_ && host_->CanClose && !host_->CanClose()) {
        e->ignore();
        return;
    }
    QMainWindow::closeEvent(e);
}
