#pragma once

#include <string>

namespace engine {

/// Who the running program is, as the application says when it starts: the name its files go
/// under (its folders in the user's configuration and data directories, its preference file's
/// format, its screenshots) and the title of its window. Set before the platform is made; the
/// defaults name no application in particular. Main thread only.
struct AppIdentity {
    /// Lower case, no spaces: a folder and file name.
    std::string name = "engine-app";
    std::string title = "Engine";
    /// The store's application identifier a phone build was installed as (which store's build it
    /// is); empty on the desktop.
    std::string identifier;

    static const AppIdentity& Get();
    static void Set(AppIdentity identity);
};

}  // namespace engine
