#pragma once

#include <QStringList>
#include <deque>

#include "ui/MessageBox.h"

namespace cardenor::test {

// Installs itself as the message-box interceptor for its lifetime: records every box shown and
// answers questions from a queue (when the queue is empty: Cancel where the box offers it, else
// No), error and information boxes with OK.
class MessageBoxRecorder {
public:
    MessageBoxRecorder() {
        ui::MessageBox::setInterceptor([this](const ui::MessageBox::Shown& shown) {
            boxes.push_back(shown);
            if (shown.kind == ui::MsgKind::Error || shown.kind == ui::MsgKind::Information) return ui::MsgAnswer::Ok;
            if (answers.empty()) return shown.withCancel ? ui::MsgAnswer::Cancel : ui::MsgAnswer::No;
            const auto a = answers.front();
            answers.pop_front();
            return a;
        });
    }
    ~MessageBoxRecorder() { ui::MessageBox::setInterceptor({}); }
    MessageBoxRecorder(const MessageBoxRecorder&) = delete;
    MessageBoxRecorder& operator=(const MessageBoxRecorder&) = delete;

    QStringList texts() const {
        QStringList list;
        for (const auto& b : boxes) list << b.text;
        return list;
    }
    QString last() const { return boxes.empty() ? QString() : boxes.back().text; }
    void clear() { boxes.clear(); }

    std::vector<ui::MessageBox::Shown> boxes;
    std::deque<ui::MsgAnswer> answers;
};

}  // namespace cardenor::test
