#pragma once
// What the attachment logic asks of the main window: the toolbar looks, the status bar and the busy
// pointer. Every hook may be left empty (tests, or a program without a window).
#include <QString>

#include <functional>

namespace attachments {

struct AttachmentHooks {
    std::function<void(const QString& key, bool on)> setToolButtonState;
    std::function<void(const QString& key, bool enabled)> setCommandEnabled;
    std::function<void(int panel, const QString& text)> setStatusText;
    std::function<QString(int panel)> statusText;
    std::function<void(bool busy)> setBusy;

    void toolButton(const QString& key, bool on) const
    {
        if (setToolButtonState)
            setToolButtonState(key, on);
    }
    void command(const QString& key, bool enabled) const
    {
        if (setCommandEnabled)
            setCommandEnabled(key, enabled);
    }
    void status(int panel, const QString& text) const
    {
        if (setStatusText)
            setStatusText(panel, text);
    }
    QString currentStatus(int panel) const { return statusText ? statusText(panel) : QString(); }
    void busy(bool on) const
    {
        if (setBusy)
            setBusy(on);
    }
    // The application has unsaved changes: SAVE on, SAVETXT and SAVEXML enabled.
    void saveOn() const
    {
        toolButton(QStringLiteral("SAVE"), true);
        command(QStringLiteral("SAVETXT"), true);
        command(QStringLiteral("SAVEXML"), true);
    }
    // The application was saved: SAVE off, SAVETXT and SAVEXML disabled.
    void saveOff() const
    {
        toolButton(QStringLiteral("SAVE"), false);
        command(QStringLiteral("SAVETXT"), false);
        command(QStringLiteral("SAVEXML"), false);
    }
};

// The busy pointer for the time of a scope.
class BusyScope {
public:
    explicit BusyScope(const AttachmentHooks& hooks) : m_hooks(hooks) { m_hooks.busy(true); }
    ~BusyScope() { m_hooks.busy(false); }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    const AttachmentHooks& m_hooks;
};

}  // namespace attachments
