#pragma once

#include "app/openwith/ApplicationCatalog.h"

// The desktop's applications through GIO (the shared MIME-info and mimeapps.list associations):
// g_app_info_get_all_for_type, g_app_info_get_default_for_type, g_app_info_launch; a typed
// command through g_app_info_create_from_commandline. The chooser of "Other…" is the XDG desktop
// portal's OpenURI with "ask" set, called through GDBus, when the portal runs or can be started.
//
// Ownership: holds no GIO object between calls; every one taken is released before the call
// returns. Threads: main thread. Failures: logged, answered as empty, absent or false.
class GioApplicationCatalog final : public ApplicationCatalog {
public:
    QList<OpenWithApplication> applicationsForType(const QString& mimeType) override;
    std::optional<OpenWithApplication> defaultApplicationForType(const QString& mimeType) override;
    bool launch(const QString& applicationId, const QStringList& paths) override;
    bool launchCommand(const QString& commandLine, const QStringList& paths) override;
    bool hasDesktopChooser() override;
    bool chooseApplication(const QStringList& paths) override;
};
