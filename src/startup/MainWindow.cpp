/*
 * Builds the main window in a fixed order: events are attached before start-up fills the controls,
 * then the caller takes ownership.
 */
#include "startup/MainWindow.h"

#include "startup/AttachEvents.h"
#include "startup/InitializeApplication.h"

std::unique_ptr<frmMainForm> CreateMainForm(AppState& state, MessageBoxService& messages,
                                            const DiscPaths& disc) {
    auto form = std::make_unique<frmMainForm>(state, messages);
    AttachMainFormEvents(*form);
    InitializeApplication(*form, disc);
    return form;
}
