#pragma once

#include <QDialog>
#include <optional>
#include <vector>

#include "base/AppState.h"
#include "network/CheckMessage.h"
#include "network/RegisterMap.h"
#include "network/TNodo.h"

class QAction;
class QLabel;
class QMenu;
class QPushButton;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace cardenor::ui {

class MeterNodePage;
class MeterVariablePage;
class TFNewIDNode;
class TFRegisterMap;

// The network editor ("M-Bus Access"): the tree of nodes and variables, the "Nodes" and
// "Variables" pages, add, modify, delete, copy and paste, and the import of a network document.
// Created once per run; every showing reads M_Bus.xml afresh, while the clipboards survive.
class TFMeter_Bus : public QDialog {
    Q_OBJECT
public:
    TFMeter_Bus(AppState& state, QWidget* parent = nullptr);
    ~TFMeter_Bus() override;

    void Set_Lang();
    // The paste dialog to use; without one the editor creates its own.
    void setNewIdDialog(TFNewIDNode* dialog) { m_newId = dialog; }

    // What the editor holds (for the main window's tests and status).
    const std::vector<TNodo>& Nodi_List() const { return m_Nodi_List; }
    bool Is_Change() const { return m_Is_Change; }
    // Milliseconds the last opening took to read the document and build the tree.
    qint64 lastOpenMilliseconds() const { return m_openMs; }

    // Event handlers, also reachable from the window's controls.
    void TWClick();
    void btn_Add_NodeClick();
    void btn_Add_VarClick();
    void btn_Delete_ItemClick();
    void LbButton2Click();
    void LbButton4Click();
    void Btn_ImportNetClick();
    void CopyVariable1Click();
    void PasteVariable1Click();
    void CopyNode1Click();
    void PasteNode1Click();
    void Btn_RegisterMapClick();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    enum class Selected { None, Node, Variable };

    void FormShow();
    void Aggiorna_Label();
    int readDeviceVariant() const;
    void rebuildTree();
    QTreeWidgetItem* addNodeItem(const QString& label);
    QTreeWidgetItem* nodeItem(int index) const;
    void showMessages(const std::vector<CheckMessage>& messages);
    // Marks the nodes and variables whose registers another entry also claims; returns the
    // conflicts of the network as it stands.
    std::vector<RegisterConflict> markConflicts();
    void showContextMenu(const QPoint& pos);
    TFNewIDNode* newIdDialog();
    Selected selection() const;

    AppState& m_state;
    std::vector<TNodo> m_Nodi_List;
    int IND_NODO = -1;
    int IND_VAR = -1;
    bool m_Is_Change = false;
    int m_deviceVariant = 0;
    bool m_readFailed = false;
    qint64 m_openMs = 0;
    std::optional<TVariabile> Copy_Var;
    std::optional<TNodo> Copy_Node;

    QLabel* m_title;
    QTreeWidget* m_tree;
    QTreeWidgetItem* NODE_ORIG = nullptr;
    QTabWidget* m_pages;
    MeterNodePage* m_nodePage;
    MeterVariablePage* m_varPage;
    QPushButton* m_addNode;
    QPushButton* m_addVar;
    QPushButton* m_ok;
    QPushButton* m_cancel;
    QPushButton* m_import;
    QPushButton* m_registerMap;
    TFRegisterMap* m_registerMapDialog = nullptr;
    QMenu* m_menu;
    QAction* m_copyVar;
    QAction* m_pasteVar;
    QAction* m_copyNode;
    QAction* m_pasteNode;
    QAction* m_deleteItem;
    TFNewIDNode* m_newId = nullptr;
    TFNewIDNode* m_ownNewId = nullptr;
};

}  // namespace cardenor::ui
