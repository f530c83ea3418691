#pragma once

#include <deque>
#include <string>
#include <vector>

// Every message box of the program goes through this service, so that tests can answer
// the boxes and read what was shown. Texts are UTF-8.
enum class MsgIcon { None, Critical, Question, Exclamation, Information };
enum class MsgButtons { Ok, YesNo, YesYesToAllNoCancel, SkipRetryCancel };
enum class MsgAnswer { Ok, Yes, YesToAll, No, Cancel, Skip, Retry };

// The title a box carries when it has none of its own.
inline constexpr const char* kAppTitle = "QV_Resources";

struct MessageBoxRequest {
    std::string title;
    std::string text;
    MsgIcon icon = MsgIcon::None;
    MsgButtons buttons = MsgButtons::Ok;
    bool operator==(const MessageBoxRequest&) const = default;
};

class MessageBoxService {
public:
    virtual ~MessageBoxService() = default;
    // Shows a modal box and returns the button pressed.
    virtual MsgAnswer Show(const MessageBoxRequest& box) = 0;
};

// Stand-in for tests: records every box in order and answers from a queue of scripted
// answers; when the queue is empty it answers the first button of the set.
class ScriptedMessageBoxService : public MessageBoxService {
public:
    MsgAnswer Show(const MessageBoxRequest& box) override {
        shown.push_back(box);
        if (!answers.empty()) {
            MsgAnswer a = answers.front();
            answers.pop_front();
            return a;
        }
        switch (box.buttons) {
        case MsgButtons::Ok:
            return MsgAnswer::Ok;
        case MsgButtons::YesNo:
        case MsgButtons::YesYesToAllNoCancel:
            return MsgAnswer::Yes;
        case MsgButtons::SkipRetryCancel:
            return MsgAnswer::Skip;
        }
        return MsgAnswer::Ok;
    }

    std::vector<MessageBoxRequest> shown;
    std::deque<MsgAnswer> answers;
};
