/*
 * Records every message it is asked, then answers from the queue, or with a default once that is
 * empty.
 */
#include "support/ScriptedMessages.h"

namespace tv::test {

MsgResult ScriptedMessages::Answer(QWidget*, const Message& message)
{
    shown.push_back(message);
    if (!answers_.empty()) {
        // Taken whatever buttons the message has, so one unexpected box shifts every later queued
        // answer.
        const MsgResult answer = answers_.front();
        answers_.pop_front();
        return answer;
    }
    return message.buttons == MsgButtons::YesNo ? yesNo : MsgResult::Ok;
}

QStringList ScriptedMessages::Texts() const
{
    QStringList texts;
    for (const Message& message : shown)
        texts << message.text;
    return texts;
}

}  // namespace tv::test
