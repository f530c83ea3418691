#include "startup/MainWindow.h"

#include "startup/AttachEvents.h"
#include "startup/InitializeApplication.h"
#include "startup/PictureReadAhead.h"

std::unique_ptr<frmMainForm> CreateMainForm(AppState& state, MessageBoxService& messages,
                                            const DiscPaths& disc,
                                            const std::function<void()>& beforeFirstText) {
    // The background is loaded on the bare window, before the controls measure their first
    // text: until then the fonts may still be being set up beside it.
    std::optional<bool> background;
    auto form = std::make_unique<frmMainForm>(state, messages, [&](frmMainForm& f) {
        background = InitializeBackground(f, disc);
        if (beforeFirstText)
            beforeFirstText();
    });
    AttachMainFormEvents(*form);
    std::vector<std::string> next = InitializeApplication(*form, disc, background);
    ReadAheadAfterFirstFrame(*form, state.Disc, std::move(next));
    return form;
}
