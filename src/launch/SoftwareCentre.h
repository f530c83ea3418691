#pragma once

#include <cstdint>
#include <functional>
#include <string>

// The content type of a file, worked out from its name alone, the way the desktop's
// association is looked up for it ("application/pdf" for "a.pdf"); empty when the name says
// nothing.
std::string ContentTypeOfName(const std::string& name);

// Whether the desktop has a program for a file of this name: a program registered as the
// default for its content type.
bool DesktopHasProgramFor(const std::string& name);

// How a request to the software centre ended.
enum class SoftwareCentreOutcome {
    Installed, // the software centre reports success: a program may now open the type
    Cancelled, // the user cancelled in the software centre
    // The software centre answered with an error of its own. It had the request in its window,
    // which shows its warnings (the request hides only its search confirmation and its
    // finished page), so the user has seen its page ("Unable to find requested software", for
    // example); reason holds its text.
    Reported,
    // No session bus, no software centre on it with either interface, or one that went away or
    // failed on the bus without answering (no reply, a bus error): nothing was shown.
    NoService,
    Failed, // the launcher could not ask at all (GIO cannot be loaded); reason says why
};

struct SoftwareCentreReply {
    SoftwareCentreOutcome outcome = SoftwareCentreOutcome::Failed;
    std::string reason;
};

// Who asks: the launcher's desktop id and its window, so that the software centre's window
// belongs to it. x11Window is the X11 window id, 0 where there is none (Wayland and others).
struct SoftwareCentreCaller {
    std::string desktopId;
    uint32_t x11Window = 0;
};

// Asks the session bus's org.freedesktop.PackageKit to install a program for contentType:
// InstallMimeTypes of the interface Modify2, or of the older Modify when the service has no
// Modify2. Returns at once; done runs exactly once, later, from the thread's default GLib main
// context (which the toolkit's event loop runs). The call has no time limit: the software centre
// holds it while the user chooses.
void AskSoftwareCentre(const std::string& contentType, const SoftwareCentreCaller& caller,
                       std::function<void(const SoftwareCentreReply&)> done);

// Delivers the replies that have arrived, without waiting. Only needed where the event loop
// does not run the default GLib main context itself.
void DeliverSoftwareCentreReplies();
