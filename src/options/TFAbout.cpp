#include "options/TFAbout.h"

#include <QDesktopServices>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QUrl>

#include "base/MakerSite.h"
#include "ui/UiText.h"

namespace cardenor::ui {

TFAbout::TFAbout(const AppState& state, QWidget* parent) : QDialog(parent) {
    setObjectName("TFAbout");
    setWindowTitle("About...");
    const auto& model = state.model();
    const QString home = qs(makerHomeUrl(state.DeviceType));

    auto* logo = new QLabel(
        QString("<a href=\"%1\" style=\"text-decoration:none\"><b>%2</b></a>").arg(home, qs(model.brand).toUpper()),
        this);
    logo->setObjectName("I_Logo");
    logo->setStyleSheet("font-size: 13pt");  // leaves the texts beside it room for the longest description
    logo->setTextInteractionFlags(Qt::TextBrowserInteraction);
    auto* product = new QLabel("<b>Software Cardenor </b>", this);
    product->setObjectName("L_Product");
    auto* desc = new QLabel(qs(model.SW_Desc), this);
    desc->setObjectName("L_Desc");
    auto* code = new QLabel("Software Code : " + qs(model.SW_Code), this);
    code->setObjectName("L_SW_Code");
    auto* version = new QLabel("Version :" + qs(model.version), this);
    version->setObjectName("L_Version");
    auto* doc = new QLabel("Document Code :" + qs(model.docCode), this);
    doc->setObjectName("L_Doc_Code");
    auto* link = new QLabel(QString("<a href=\"%1\">%2</a>").arg(home, QString(kMakerHost).section("//", 1)), this);
    link->setObjectName("LL_Web");
    link->setTextInteractionFlags(Qt::TextBrowserInteraction);
    link->setVisible(model.webLink);
    for (auto* label : {logo, link})
        connect(label, &QLabel::linkActivated, this, [](const QString& url) {
            if (!url.isEmpty()) QDesktopServices::openUrl(QUrl(url));
        });
    auto* ok = new QPushButton("OK", this);
    ok->setObjectName("Btn_OK");
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    // The logo and OK on the left; the texts on the right, the web link beside the product line,
    // so that the longest model description fits the fixed width.
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(9, 9, 9, 9);
    auto* top = new QHBoxLayout;
    top->addWidget(product);
    top->addStretch();
    top->addWidget(link);
    grid->addWidget(logo, 0, 0, 4, 1, Qt::AlignCenter);
    grid->addLayout(top, 0, 1);
    grid->addWidget(desc, 1, 1);
    grid->addWidget(code, 2, 1);
    grid->addWidget(version, 3, 1);
    grid->addWidget(doc, 4, 1);
    grid->addWidget(ok, 4, 0);
    setFixedSize(406, 148);
}

}  // namespace cardenor::ui
