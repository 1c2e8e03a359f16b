/*
 * Builds the MCP installer and the skill installer on first request and hands the same live
 * instance to later callers. Each accessor keeps a static weak pointer and passes a factory to
 * sharedWhileAlive, which runs it when no instance is left. The factories wire in the desktop
 * parts: the home directory, the link opener, the shipped skill's path and the question asked
 * before a skill is replaced.
 */
#include "Vexelo/App/Integrations/MCP/Views/MCPIntegrationsForApplication.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QUrl>

#include "Vexelo/Platform/Desktop/DesktopOpen.h"

namespace vexelo {

namespace {

// Blocks in a modal dialog until the user answers; true means the existing skill may be
// overwritten.
bool confirmSkillReplace(VexelAgentSkillClient client, const std::string& destination) {
    QMessageBox alert(
        QMessageBox::Warning, QStringLiteral("Vexelo"),
        QString::fromStdString("Replace the existing " + displayName(client) + " demo skill?"),
        QMessageBox::NoButton, QApplication::activeWindow());
    alert.setInformativeText(QString::fromStdString(
        destination +
        " contains different content. Replacing it will discard local edits to that skill."));
    QPushButton* replace = alert.addButton(QStringLiteral("Replace"), QMessageBox::AcceptRole);
    QPushButton* cancel = alert.addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    replace->setAccessibleName(QStringLiteral("Replace"));
    cancel->setAccessibleName(QStringLiteral("Cancel"));
    // Cancel is the default button, so pressing Enter at once keeps the local edits.
    alert.setDefaultButton(cancel);
    alert.exec();
    // Compares with the Replace button itself, so dismissing the dialog in another way counts as a
    // refusal.
    return alert.clickedButton() == replace;
}

// The static slot does not own the manager: once the last caller drops its pointer, the next
// request builds a new one with fresh state. The check and the store are not locked together, so
// calls belong on one thread.
template <class Manager, class Make>
std::shared_ptr<Manager> sharedWhileAlive(std::weak_ptr<Manager>& held, Make make) {
    if (auto alive = held.lock()) return alive;
    auto made = make();
    held = made;
    return made;
}

}  // namespace

std::shared_ptr<VexelMCPInstallManager> applicationMCPInstallManager() {
    static std::weak_ptr<VexelMCPInstallManager> held;
    return sharedWhileAlive(held, [] {
        auto environment = VexelMCPInstallEnvironment::forHome(realHomeDirectory());
        environment.openURL = [](const std::string& link,
                                 VexelMCPInstallEnvironment::OpenReply reply) {
            openWithDesktop(QString::fromStdString(link), QCoreApplication::instance(),
                            std::move(reply));
        };
        return std::make_shared<VexelMCPInstallManager>(std::move(environment));
    });
}

std::shared_ptr<VexelAgentSkillManager> applicationAgentSkillManager() {
    static std::weak_ptr<VexelAgentSkillManager> held;
    return sharedWhileAlive(held, [] {
        VexelAgentSkillEnvironment environment;
        environment.homeDirectory = realHomeDirectory();
        environment.shippedSkill = shippedAgentSkillPath();
        environment.confirmReplace = &confirmSkillReplace;
        return std::make_shared<VexelAgentSkillManager>(std::move(environment));
    });
}

}  // namespace vexelo
