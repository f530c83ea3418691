#include "startup/EarlyDiscSearch.h"

#include <locale.h>

EarlyDiscSearch::EarlyDiscSearch(const std::optional<std::filesystem::path>& executable,
                                 const std::optional<std::filesystem::path>& argument) {
    if (!executable || !argument)
        return;
    argument_ = argument->native();
    found_ = std::async(std::launch::async, [exe = *executable, arg = argument_] {
        // The toolkit sets the process's locale meanwhile: this thread keeps a locale of its
        // own, with the UTF-8 character set the toolkit ends up with.
        const locale_t own = newlocale(LC_ALL_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
        if (own)
            uselocale(own);
        DiscLocationResult found = LocateDisc(exe, std::filesystem::path(arg));
        if (own) {
            uselocale(LC_GLOBAL_LOCALE);
            freelocale(own);
        }
        return found;
    });
}

EarlyDiscSearch::~EarlyDiscSearch() {
    if (found_.valid())
        found_.wait();
}

std::optional<DiscLocationResult>
EarlyDiscSearch::Take(const std::optional<std::filesystem::path>& argument) {
    if (!found_.valid())
        return std::nullopt;
    DiscLocationResult found = found_.get();
    if (!argument || argument->native() != argument_)
        return std::nullopt;
    return found;
}
