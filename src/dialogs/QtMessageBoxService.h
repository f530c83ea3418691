#pragma once

#include "system/MessageBoxService.h"

// The real message boxes: modal Qt boxes over the window that is active at the time.
class QtMessageBoxService : public MessageBoxService {
public:
    MsgAnswer Show(const MessageBoxRequest& box) override;
};
