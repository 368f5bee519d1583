#include "network/TFMeter_Bus.h"

#include <QAction>
#include <QBrush>
#include <QColor>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QSplitter>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <fstream>
#include <iterator>

#include "common/AtomicFile.h"
#include "common/NumberText.h"
#include "common/ParGenElements.h"
#include "common/XmlText.h"
#include "network/MeterNodePage.h"
#include "network/MeterVariablePage.h"
#include "network/NetworkChecker.h"
#include "network/NetworkDocument.h"
#include "network/NetworkModel.h"
#include "network/TFNewIDNode.h"
#include "network/TFRegisterMap.h"
#include "ui/FileDialog.h"
#include "ui/MessageBox.h"
#include "ui/UiText.h"
#include "ui/WidgetNames.h"

namespace cardenor::ui {

namespace {

constexpr int kRegisterMapButton = 662;
constexpr int kSaveAnyway = 666;
constexpr int kMarkedInTree = 667;

QScrollArea* scrolled(QWidget* page, const char* name) {
    auto* area = named(new QScrollArea, name);
    area->setWidget(page);
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    return area;
}

QTreeWidgetItem* labelItem(const std::string& label) {
    auto* item = new QTreeWidgetItem;
    item->setText(0, qs(label));
    return item;
}

}  // namespace

TFMeter_Bus::TFMeter_Bus(AppState& state, QWidget* parent) : QDialog(parent), m_state(state) {
    setObjectName("TFMeter_Bus");
    auto* column = new QVBoxLayout(this);

    auto* titlePanel = new QHBoxLayout;
    auto* code = makeCodeTitle(this, qs(state.SW_Code), 16);
    m_title = named(new QLabel(this), "L_Title");
    titlePanel->addWidget(code);
    titlePanel->addSpacing(16);
    titlePanel->addWidget(m_title, 1);
    column->addLayout(titlePanel);

    auto* splitter = named(new QSplitter(Qt::Horizontal, this), "Splitter");
    m_tree = named(new QTreeWidget(splitter), "TW");
    m_tree->setHeaderHidden(true);
    m_tree->setColumnCount(1);
    m_tree->setSelectionMode(QAbstractItemView::SingleSelection);
    m_tree->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tree->setUniformRowHeights(true);
    m_tree->setContextMenuPolicy(Qt::CustomContextMenu);
    m_pages = named(new QTabWidget(splitter), "PC_Pages");
    m_nodePage = new MeterNodePage(state);
    m_varPage = new MeterVariablePage(state);
    m_pages->addTab(scrolled(m_nodePage, "TS_Nodes"), QString());
    m_pages->addTab(scrolled(m_varPage, "TS_Variables"), QString());
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({330, 504});
    column->addWidget(splitter, 1);

    auto* pageButtons = new QHBoxLayout;
    m_addNode = named(new QPushButton(this), "btn_Add_Node");
    m_addVar = named(new QPushButton(this), "btn_Add_Var");
    pageButtons->addStretch();
    pageButtons->addWidget(m_addNode);
    pageButtons->addWidget(m_addVar);
    column->addLayout(pageButtons);

    auto* buttons = new QHBoxLayout;
    m_import = named(new QPushButton(this), "Btn_ImportNet");
    m_registerMap = named(new QPushButton(this), "Btn_RegisterMap");
    m_ok = named(new QPushButton(this), "Btn_OK");
    m_cancel = named(new QPushButton(this), "Btn_Cancel");
    for (auto* b : {m_addNode, m_addVar, m_import, m_registerMap, m_ok, m_cancel}) b->setAutoDefault(false);
    m_ok->setDefault(true);  // Enter in a field is OK: the network is saved
    m_addNode->setMinimumWidth(150);
    m_addVar->setMinimumWidth(150);
    buttons->addWidget(m_import);
    buttons->addWidget(m_registerMap);
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    column->addLayout(buttons);

    m_menu = named(new QMenu(this), "PopupMenu");
    m_copyVar = m_menu->addAction(QString());
    m_pasteVar = m_menu->addAction(QString());
    m_menu->addSeparator();
    m_copyNode = m_menu->addAction(QString());
    m_pasteNode = m_menu->addAction(QString());
    m_menu->addSeparator();
    m_deleteItem = m_menu->addAction(QString());
    m_copyVar->setObjectName("CopyVariable1");
    m_pasteVar->setObjectName("PasteVariable1");
    m_copyNode->setObjectName("CopyNode1");
    m_pasteNode->setObjectName("PasteNode1");
    m_deleteItem->setObjectName("DeleteItem1");
    m_pasteVar->setEnabled(false);
    m_pasteNode->setEnabled(false);

    connect(m_tree, &QTreeWidget::itemSelectionChanged, this, &TFMeter_Bus::TWClick);
    connect(m_tree, &QTreeWidget::itemClicked, this, [this] { TWClick(); });
    connect(m_tree, &QWidget::customContextMenuRequested, this, &TFMeter_Bus::showContextMenu);
    connect(m_addNode, &QPushButton::clicked, this, &TFMeter_Bus::btn_Add_NodeClick);
    connect(m_addVar, &QPushButton::clicked, this, &TFMeter_Bus::btn_Add_VarClick);
    connect(m_ok, &QPushButton::clicked, this, &TFMeter_Bus::LbButton2Click);
    connect(m_cancel, &QPushButton::clicked, this, &TFMeter_Bus::LbButton4Click);
    connect(m_import, &QPushButton::clicked, this, &TFMeter_Bus::Btn_ImportNetClick);
    connect(m_registerMap, &QPushButton::clicked, this, &TFMeter_Bus::Btn_RegisterMapClick);
    connect(m_copyVar, &QAction::triggered, this, &TFMeter_Bus::CopyVariable1Click);
    connect(m_pasteVar, &QAction::triggered, this, &TFMeter_Bus::PasteVariable1Click);
    connect(m_copyNode, &QAction::triggered, this, &TFMeter_Bus::CopyNode1Click);
    connect(m_pasteNode, &QAction::triggered, this, &TFMeter_Bus::PasteNode1Click);
    connect(m_deleteItem, &QAction::triggered, this, &TFMeter_Bus::btn_Delete_ItemClick);

    resize(834, 700);
    Set_Lang();
}

TFMeter_Bus::~TFMeter_Bus() = default;

void TFMeter_Bus::Set_Lang() {
    setWindowTitle(msg(m_state, 127));
    m_title->setText(msg(m_state, 128));
    m_ok->setText(msg(m_state, 129));
    m_cancel->setText(msg(m_state, 130));
    m_import->setText(msg(m_state, 131));
    m_registerMap->setText(msg(m_state, kRegisterMapButton));
    if (m_registerMapDialog) m_registerMapDialog->Set_Lang();
    m_pages->setTabText(0, msg(m_state, 132));
    m_pages->setTabText(1, msg(m_state, 133));
    m_copyVar->setText(msg(m_state, 346));
    m_pasteVar->setText(msg(m_state, 347));
    m_copyNode->setText(msg(m_state, 348));
    m_pasteNode->setText(msg(m_state, 349));
    m_deleteItem->setText(msg(m_state, 350));
    m_nodePage->Set_Lang();
    m_varPage->Set_Lang();
    const auto sel = selection();
    m_addNode->setText(msg(m_state, sel == Selected::Node ? 151 : 150));
    m_addVar->setText(msg(m_state, sel == Selected::Variable ? 176 : 175));
    if (m_ownNewId) m_ownNewId->Set_Lang();
}

void TFMeter_Bus::showEvent(QShowEvent* event) {
    if (!event->spontaneous()) FormShow();
    QDialog::showEvent(event);
}

void TFMeter_Bus::keyPressEvent(QKeyEvent* event) {
    // Escape is the Cancel button, with its question when something changed.
    if (event->key() == Qt::Key_Escape) {
        LbButton4Click();
        return;
    }
    QDialog::keyPressEvent(event);
}

int TFMeter_Bus::readDeviceVariant() const {
    pugi::xml_document doc;
    if (!loadXmlFile(m_state.File_ParGen, doc)) return 0;
    const auto text = childText(firstElement(doc), pargen::Sel_Dev);
    return text ? parseInt32(*text).value_or(0) : 0;
}

void TFMeter_Bus::FormShow() {
    QElapsedTimer clock;
    clock.start();
    // A new node starts from what the document gives a node without attributes: enabled, wired,
    // addresses 1, registers 0, "Cut after" 1 frame.
    m_nodePage->setPanel(NodePanel::defaults(m_state.DeviceType));
    m_deviceVariant = readDeviceVariant();
    m_nodePage->setOptionalFieldsShown(showsOptionalNodeFields(m_state.DeviceType, m_deviceVariant));
    m_varPage->setPostOperationShown(showsPostOperation(m_state.DeviceType, m_deviceVariant));

    auto read = ReadNetworkDocument(m_state.File_MBus, m_state.DeviceType);
    m_readFailed = !read.ok();
    m_Nodi_List = std::move(read.nodes);
    rebuildTree();
    // A document that could not be read completely is never replaced by what was read: OK stays
    // off until a readable network is imported.
    m_ok->setEnabled(!m_readFailed);

    IND_NODO = -1;
    IND_VAR = -1;
    m_varPage->setNodeSelected(false);
    m_varPage->Sposta_Oggetti_Var(0);
    Aggiorna_Label();
    m_pasteVar->setEnabled(Copy_Var.has_value());
    m_pasteNode->setEnabled(Copy_Node.has_value());
    m_nodePage->applyMBusType();
    m_Is_Change = false;
    const auto conflicts = markConflicts();
    m_openMs = clock.elapsed();
    if (m_readFailed) {
        MessageBox::error(this, qs(read.error));
    } else if (!conflicts.empty()) {
        MessageBox::error(this, qs(conflictSummary(m_state.Messages, m_Nodi_List, conflicts)) + QStringLiteral("\n\n") +
                                    msg(m_state, kMarkedInTree));
    }
}

std::vector<RegisterConflict> TFMeter_Bus::markConflicts() {
    auto conflicts = findRegisterConflicts(m_Nodi_List, m_state.DeviceType);
    // Tooltips name the other owner of each register in conflict.
    std::vector<std::vector<QString>> nodeNotes(m_Nodi_List.size());
    std::vector<std::vector<std::vector<QString>>> varNotes(m_Nodi_List.size());
    for (std::size_t i = 0; i < m_Nodi_List.size(); ++i) varNotes[i].resize(m_Nodi_List[i].Var_List.size());
    auto note = [&](const RegisterClaim& claim, const RegisterClaim& other, int reg) {
        const auto text =
            QString::number(reg) + QStringLiteral(": ") + qs(claimOwnerText(m_state.Messages, m_Nodi_List, other));
        nodeNotes[claim.node].push_back(text);
        if (claim.variable >= 0) varNotes[claim.node][static_cast<std::size_t>(claim.variable)].push_back(text);
    };
    for (const auto& c : conflicts) {
        note(c.first, c.second, c.reg);
        note(c.second, c.first, c.reg);
    }
    auto mark = [](QTreeWidgetItem* item, const std::vector<QString>& notes) {
        if (!item) return;
        const bool conflict = !notes.empty();
        item->setForeground(0, conflict ? QBrush(QColor(0xC0, 0, 0)) : QBrush());
        QStringList lines;
        for (std::size_t k = 0; k < notes.size() && k < 10; ++k) lines << notes[k];
        if (notes.size() > 10) lines << QStringLiteral("...");
        item->setToolTip(0, lines.join(QLatin1Char('\n')));
    };
    for (std::size_t i = 0; i < m_Nodi_List.size(); ++i) {
        auto* item = nodeItem(static_cast<int>(i));
        mark(item, nodeNotes[i]);
        for (std::size_t j = 0; item && j < varNotes[i].size(); ++j)
            mark(item->child(static_cast<int>(j)), varNotes[i][j]);
    }
    return conflicts;
}

void TFMeter_Bus::Btn_RegisterMapClick() {
    if (!m_registerMapDialog) m_registerMapDialog = new TFRegisterMap(m_state, this);
    m_registerMapDialog->setNetwork(m_Nodi_List);
    m_registerMapDialog->exec();
}

void TFMeter_Bus::rebuildTree() {
    const QSignalBlocker quiet(m_tree);
    m_tree->clear();
    NODE_ORIG = labelItem(std::string(kRootLabel));
    m_tree->addTopLevelItem(NODE_ORIG);
    QList<QTreeWidgetItem*> nodeItems;
    nodeItems.reserve(static_cast<int>(m_Nodi_List.size()));
    for (const auto& node : m_Nodi_List) {
        auto* item = labelItem(nodeLabel(node, m_state.DeviceType));
        QList<QTreeWidgetItem*> vars;
        vars.reserve(static_cast<int>(node.Var_List.size()));
        for (const auto& v : node.Var_List) vars.append(labelItem(variableLabel(v)));
        item->addChildren(vars);
        nodeItems.append(item);
    }
    NODE_ORIG->addChildren(nodeItems);
    NODE_ORIG->setExpanded(true);
}

QTreeWidgetItem* TFMeter_Bus::addNodeItem(const QString& label) {
    auto* item = new QTreeWidgetItem;
    item->setText(0, label);
    NODE_ORIG->addChild(item);
    return item;
}

QTreeWidgetItem* TFMeter_Bus::nodeItem(int index) const {
    return index >= 0 && NODE_ORIG ? NODE_ORIG->child(index) : nullptr;
}

TFMeter_Bus::Selected TFMeter_Bus::selection() const {
    if (IND_NODO < 0) return Selected::None;
    return IND_VAR < 0 ? Selected::Node : Selected::Variable;
}

void TFMeter_Bus::TWClick() {
    const auto items = m_tree->selectedItems();
    QTreeWidgetItem* item = items.isEmpty() ? nullptr : items.front();
    IND_NODO = -1;
    IND_VAR = -1;
    if (item && item != NODE_ORIG) {
        if (item->parent() == NODE_ORIG) {
            IND_NODO = NODE_ORIG->indexOfChild(item);
        } else if (item->parent() && item->parent()->parent() == NODE_ORIG) {
            IND_NODO = NODE_ORIG->indexOfChild(item->parent());
            IND_VAR = item->parent()->indexOfChild(item);
        }
    }
    Aggiorna_Label();
    if (selection() == Selected::Variable) m_pages->setCurrentIndex(1);
    if (selection() == Selected::Node) m_pages->setCurrentIndex(0);
}

void TFMeter_Bus::Aggiorna_Label() {
    const auto sel = selection();
    m_addNode->setText(msg(m_state, sel == Selected::Node ? 151 : 150));
    m_addVar->setText(msg(m_state, sel == Selected::Variable ? 176 : 175));
    m_varPage->setNodeSelected(sel != Selected::None);
    if (sel != Selected::None) {
        const auto& node = m_Nodi_List[static_cast<std::size_t>(IND_NODO)];
        m_nodePage->setPanel(NodePanel::fromNode(node, m_state.DeviceType));
        m_varPage->Sposta_Oggetti_Var(node.Var_List_Type == 1 ? 1 : 0);
        m_varPage->setPanel(sel == Selected::Variable
                                ? VariablePanel::fromVariable(node.Var_List[static_cast<std::size_t>(IND_VAR)])
                                : VariablePanel{});
    }
    m_nodePage->applyMBusType();
}

void TFMeter_Bus::showMessages(const std::vector<CheckMessage>& messages) {
    for (const auto& m : messages) MessageBox::error(this, qs(m.text));
}

void TFMeter_Bus::btn_Add_NodeClick() {
    const auto sel = selection();
    NetworkChecker checker(m_state.Messages, m_Nodi_List, m_state.DeviceType, m_deviceVariant);
    checker.setSelection(IND_NODO, IND_VAR);
    const auto panel = m_nodePage->panel();
    const auto result = checker.Controllo_Dati_New_Nodo(panel);
    showMessages(result.messages);
    if (result.ok) {
        TNodo node = panel.toNode(m_state.DeviceType);
        // The label shows the texts as typed.
        const auto label = qs(panel.isWireless(m_state.DeviceType)
                                  ? wirelessNodeLabel(panel.wMBus_Add, panel.Description)
                                  : wiredNodeLabel(utf8(m_nodePage->selectedAddressText()), panel.Description));
        if (sel == Selected::Node) {
            auto& stored = m_Nodi_List[static_cast<std::size_t>(IND_NODO)];
            node.Var_List = std::move(stored.Var_List);
            stored = std::move(node);
            nodeItem(IND_NODO)->setText(0, label);
        } else {
            m_Nodi_List.push_back(std::move(node));
            addNodeItem(label);
        }
    }
    NODE_ORIG->setExpanded(true);
    m_Is_Change = true;
    markConflicts();
}

void TFMeter_Bus::btn_Add_VarClick() {
    const auto sel = selection();
    if (sel == Selected::None) return;
    const bool modify = sel == Selected::Variable;
    NetworkChecker checker(m_state.Messages, m_Nodi_List, m_state.DeviceType, m_deviceVariant);
    checker.setSelection(IND_NODO, IND_VAR);
    const auto panel = m_varPage->panel();
    const auto result = checker.Controllo_Dati_New_Var(panel, !modify);
    showMessages(result.messages);
    if (result.ok) {
        auto& vars = m_Nodi_List[static_cast<std::size_t>(IND_NODO)].Var_List;
        auto variable = panel.toVariable();
        const auto label = qs(variableLabel(variable));
        if (modify) {
            vars[static_cast<std::size_t>(IND_VAR)] = std::move(variable);
            nodeItem(IND_NODO)->child(IND_VAR)->setText(0, label);
        } else {
            vars.push_back(std::move(variable));
            auto* item = new QTreeWidgetItem;
            item->setText(0, label);
            nodeItem(IND_NODO)->addChild(item);
        }
    }
    NODE_ORIG->setExpanded(true);
    m_Is_Change = true;
    markConflicts();
}

void TFMeter_Bus::btn_Delete_ItemClick() {
    switch (selection()) {
        case Selected::None:
            if (!MessageBox::askConfirmation(this, msg(m_state, 243))) return;
            m_Nodi_List.clear();
            rebuildTree();
            break;
        case Selected::Node: {
            if (!MessageBox::askConfirmation(this, msg(m_state, 244))) return;
            const int index = IND_NODO;
            m_Nodi_List.erase(m_Nodi_List.begin() + index);
            delete NODE_ORIG->takeChild(index);
            break;
        }
        case Selected::Variable: {
            if (!MessageBox::askConfirmation(this, msg(m_state, 245))) return;
            auto& vars = m_Nodi_List[static_cast<std::size_t>(IND_NODO)].Var_List;
            vars.erase(vars.begin() + IND_VAR);
            delete nodeItem(IND_NODO)->takeChild(IND_VAR);
            break;
        }
    }
    TWClick();
    m_Is_Change = true;
    markConflicts();
}

void TFMeter_Bus::LbButton2Click() {
    if (m_readFailed) return;
    if (const auto conflicts = markConflicts(); !conflicts.empty()) {
        const auto question = qs(conflictSummary(m_state.Messages, m_Nodi_List, conflicts)) + QStringLiteral("\n\n") +
                              msg(m_state, kSaveAnyway);
        if (!MessageBox::askWarning(this, question)) return;
    }
    if (const auto error = WriteNetworkDocument(m_state.File_MBus, m_Nodi_List, m_state.DeviceType); !error.empty()) {
        // Nothing was replaced: the user keeps the network and may try again.
        MessageBox::error(this, qs(error));
        return;
    }
    m_Nodi_List.clear();
    accept();
}

void TFMeter_Bus::LbButton4Click() {
    if (m_Is_Change && !MessageBox::askConfirmation(this, msg(m_state, 246))) return;
    reject();
}

void TFMeter_Bus::Btn_ImportNetClick() {
    const auto chosen = FileDialog::getOpenFileName(this, msg(m_state, 131), fromPath(m_state.Project_Dir),
                                                    QStringLiteral("XML File (*.xml)"));
    if (chosen.isEmpty()) return;
    const auto source = toPath(chosen);
    const auto name = qs(source.filename().string());

    std::ifstream in(source, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (!in.good() && !in.eof()) {
        MessageBox::error(this, QStringLiteral("Cannot import %1: the file cannot be read").arg(name));
        return;
    }
    // A file that is not a network document changes nothing.
    if (const auto check = parseNetworkDocument(bytes, m_state.DeviceType); !check.ok()) {
        MessageBox::error(this, QStringLiteral("Cannot import %1: %2").arg(name, qs(check.error)));
        return;
    }
    std::error_code ec;
    const bool exists = std::filesystem::exists(m_state.File_MBus, ec);
    if (exists && std::filesystem::equivalent(source, m_state.File_MBus, ec)) {
        FormShow();  // the project's own network: read again, unchanged
        return;
    }
    if (exists && !MessageBox::askConfirmation(this, msg(m_state, 256))) return;
    // Replaced in one step: a failed copy leaves the previous network in place.
    if (const auto error = saveFileAtomically(m_state.File_MBus, bytes); !error.empty()) {
        MessageBox::error(this, qs(error));
        return;
    }
    FormShow();
}

void TFMeter_Bus::showContextMenu(const QPoint& pos) { m_menu->popup(m_tree->viewport()->mapToGlobal(pos)); }

TFNewIDNode* TFMeter_Bus::newIdDialog() {
    if (m_newId) return m_newId;
    if (!m_ownNewId) m_ownNewId = new TFNewIDNode(m_state, this);
    return m_ownNewId;
}

void TFMeter_Bus::CopyVariable1Click() {
    if (IND_NODO < 0 || IND_NODO >= static_cast<int>(m_Nodi_List.size())) {
        MessageBox::error(this, msg(m_state, 248));
        return;
    }
    const auto& vars = m_Nodi_List[static_cast<std::size_t>(IND_NODO)].Var_List;
    if (IND_VAR < 0 || IND_VAR >= static_cast<int>(vars.size())) {
        MessageBox::error(this, msg(m_state, 247));
        return;
    }
    Copy_Var = vars[static_cast<std::size_t>(IND_VAR)];
    m_pasteVar->setEnabled(true);
}

void TFMeter_Bus::CopyNode1Click() {
    if (IND_NODO >= static_cast<int>(m_Nodi_List.size())) {
        MessageBox::error(this, msg(m_state, 250));
        return;
    }
    if (IND_NODO < 0) {
        MessageBox::error(this, msg(m_state, 249));
        return;
    }
    TNodo copy = m_Nodi_List[static_cast<std::size_t>(IND_NODO)];
    if (!hasWirelessMBus(m_state.DeviceType)) {
        copy.MBus_Type = 1;
        copy.wMBus_ManID.clear();
        copy.wMBus_Add.clear();
        copy.wMBus_Ver.clear();
        copy.wMBus_DevType.clear();
        copy.wMBus_En_Key = 0;
        copy.wMBus_Key = {};
        copy.RSSI = 0;
    }
    Copy_Node = std::move(copy);
    m_pasteNode->setEnabled(true);
}

void TFMeter_Bus::PasteVariable1Click() {
    if (!Copy_Var) {
        MessageBox::error(this, msg(m_state, 251));
        return;
    }
    if (IND_NODO < 0) {
        MessageBox::error(this, msg(m_state, 255));
        return;
    }
    auto* dialog = newIdDialog();
    dialog->prepare(NewIdEntries::forVariable(*Copy_Var), [this](const NewIdEntries& e) {
        NetworkChecker checker(m_state.Messages, m_Nodi_List, m_state.DeviceType, m_deviceVariant);
        checker.setSelection(IND_NODO, IND_VAR);
        return checker.Check_NewID(e);
    });
    if (dialog->exec() != QDialog::Accepted) return;
    auto variable = dialog->entries().pastedVariable(*Copy_Var);
    auto* item = new QTreeWidgetItem;
    item->setText(0, qs(variableLabel(variable)));
    m_Nodi_List[static_cast<std::size_t>(IND_NODO)].Var_List.push_back(std::move(variable));
    nodeItem(IND_NODO)->addChild(item);
    m_Is_Change = true;
    markConflicts();
}

void TFMeter_Bus::PasteNode1Click() {
    if (!Copy_Node) return;
    auto* dialog = newIdDialog();
    dialog->prepare(NewIdEntries::forNode(*Copy_Node, m_state.DeviceType), [this](const NewIdEntries& e) {
        NetworkChecker checker(m_state.Messages, m_Nodi_List, m_state.DeviceType, m_deviceVariant);
        return checker.Check_NewID(e);
    });
    if (dialog->exec() != QDialog::Accepted) return;
    const auto entries = dialog->entries();
    auto node = entries.pastedNode(*Copy_Node, m_state.DeviceType);
    auto* item = addNodeItem(qs(entries.pastedNodeLabel(*Copy_Node)));
    for (const auto& v : node.Var_List) {
        auto* child = new QTreeWidgetItem;
        child->setText(0, qs(variableLabel(v)));
        item->addChild(child);
    }
    m_Nodi_List.push_back(std::move(node));
    m_Is_Change = true;
    markConflicts();
}

}  // namespace cardenor::ui
