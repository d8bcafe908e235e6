#pragma once
// Answers the program's message boxes in a test and remembers each one.
#include <QString>
#include <QStringList>
#include <deque>
#include <vector>

#include "app/Messages.h"

namespace tv::test {

class ScriptedMessages : public MessageResponder {
public:
    ScriptedMessages() { SetMessageResponder(this); }
    ~ScriptedMessages() override { SetMessageResponder(nullptr); }

    // The next boxes are answered with these, in order; after them, OK or `yesNo` is pressed.
    void Queue(MsgResult answer) { answers_.push_back(answer); }
    MsgResult yesNo = MsgResult::Yes;

    MsgResult Answer(QWidget* owner, const Message& message) override;

    std::vector<Message> shown;
    QStringList Texts() const;

private:
    std::deque<MsgResult> answers_;
};

}  // namespace tv::test
