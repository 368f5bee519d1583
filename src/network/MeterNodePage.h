#pragma once

#include <QWidget>
#include <array>
#include <string>

#include "base/AppState.h"
#include "network/NodePanel.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;

namespace cardenor::ui {

// The "Nodes" page of the network editor: the wired fields and, on the models with a radio,
// "M-Bus Type" and the wireless panel. It shows a NodePanel and gives back what the user typed.
class MeterNodePage : public QWidget {
    Q_OBJECT
public:
    MeterNodePage(AppState& state, QWidget* parent = nullptr);

    void Set_Lang();
    NodePanel panel() const;
    void setPanel(const NodePanel& panel);
    // Which optional wired fields the model and device variant show (cut-after, MSD, access number).
    void setOptionalFieldsShown(bool shown);
    // Shows the wired or the wireless layout for the "M-Bus Type" selected.
    void applyMBusType();
    // The text of the address field whose kind is selected, as typed.
    QString selectedAddressText() const;

private:
    void Nodes_Move_Elements();
    bool wirelessSelected() const;
    // A 32-digit key pasted or typed into the first key field fills all sixteen.
    void spreadKey(const QString& text);

    // A field that shows a stored number text in the form printed on the meter or its key sheet:
    // left unchanged, it gives back the stored text, so the document keeps its form.
    struct ShownText {
        std::string stored;
        QString shown;
    };
    ShownText m_addShown;
    std::array<ShownText, 16> m_keyShown;

    AppState& m_state;
    bool m_wirelessModel;
    bool m_optionalShown = true;

    QCheckBox* m_enable;
    QLabel* m_descLabel;
    QLineEdit* m_desc;
    QLabel* m_typeLabel;
    QComboBox* m_type;
    QWidget* m_wired;
    QRadioButton* m_primary;
    QLineEdit* m_pri;
    QRadioButton* m_secondary;
    QLineEdit* m_sec;
    QLabel* m_stateLabel;
    QLineEdit* m_nodeState;
    QLabel* m_identLabel;
    QLineEdit* m_ident;
    QCheckBox* m_bcd;
    QLabel* m_swapLabel;
    QComboBox* m_swap;
    QCheckBox* m_sndNke;
    QCheckBox* m_resetApp;
    QLabel* m_varTypeLabel;
    QComboBox* m_varType;
    QWidget* m_cutRow;
    QLabel* m_cutLabel;
    QComboBox* m_cut;
    QLabel* m_framesLabel;
    QWidget* m_wireless;
    QLabel* m_manIdLabel;
    QLineEdit* m_manId;
    QLabel* m_addLabel;
    QLineEdit* m_add;
    QLabel* m_verLabel;
    QLineEdit* m_ver;
    QLabel* m_devTypeLabel;
    QLineEdit* m_devType;
    QCheckBox* m_enKey;
    std::array<QLabel*, 16> m_keyLabels{};
    std::array<QLineEdit*, 16> m_keys{};
    QLabel* m_wStateLabel;
    QLineEdit* m_wState;
    QLabel* m_wIdentLabel;
    QLineEdit* m_wIdent;
    QLabel* m_wRssiLabel;
    QLineEdit* m_wRssi;
    QLabel* m_wAccessLabel;
    QLineEdit* m_wAccess;
    QCheckBox* m_wBcd;
    QLabel* m_wSwapLabel;
    QComboBox* m_wSwap;
    QLabel* m_wVarListLabel;
    QComboBox* m_wVarList;
    QWidget* m_msd;
    QLabel* m_msdLabel;
    QLineEdit* m_msdReg;
    QLabel* m_msdLengthLabel;
    QLineEdit* m_msdLength;
    QLabel* m_msdOffsetLabel;
    QLineEdit* m_msdOffset;
    QWidget* m_accessRow;
    QLabel* m_accessLabel;
    QLineEdit* m_access;
};

}  // namespace cardenor::ui
