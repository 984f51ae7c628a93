#pragma once

#include <QString>
#include <QStringList>

namespace brisqa {

// The deployment settings: fixed at build time (CMake cache) or at installation
// (deployment.ini beside the executable or in the machine's configuration folder, section
// [deployment]). Nothing comes from the
// command line or the environment. Classes take the values they need as constructor
// arguments, so tests can point them anywhere.
struct Settings {
    QString serviceBaseAddress;   // scheme and host of the back end, no trailing "/"
    QString updateFeedAddress;    // appcast feed; empty disables the update check
    QString updatePublicKey;      // Base64 Ed25519 key that signs the installers
    QString postcodeBaseAddress;  // scheme and host of the postcode service
    QString defaultProductImage;  // picture of a product without its own
    QStringList emailDomains;     // the three e-mail domain shortcuts, "@" included
    static constexpr int kDefaultRequestTimeoutSeconds = 60;
    static constexpr int kMinRequestTimeoutSeconds = 1;
    static constexpr int kMaxRequestTimeoutSeconds = 600;
    int requestTimeoutSeconds = kDefaultRequestTimeoutSeconds; // connect/transfer limit of one service request
    int updateCheckIntervalSeconds = 3600;

    // SAT environment values.
    QString satSoftwareHouseCnpjProduction;
    QString satSoftwareHouseCnpjTest;
    QString satSignAcTest;
    QString satEmitterCnpjTest;
    QString satEmitterIeTest;
    QString satEmitterNameTest;

    // The receipt printer: the spooler's queue name, or previewPrinter to show every document on
    // screen instead. cashDrawer: the drawer opens after a sale paid (in part) in cash.
    static constexpr const char *previewPrinter = "preview";
    QString printer = QStringLiteral("PRINTER_BRISQA");
    bool cashDrawer = true;
    bool printsToPreview() const { return printer == QLatin1String(previewPrinter); }

    // The build-time defaults.
    static Settings defaults();
    // The defaults overridden by the [deployment] section of the given ini file, when it exists.
    // A value that is malformed or out of range gives one diagnostic line and its default; a
    // request timeout outside 1 to 600 seconds is brought to the nearer bound.
    static Settings fromFile(const QString &iniPath);
    // The first of the given ini files that exists (a file there wins as a whole), or the
    // defaults when none does.
    static Settings fromFirstOf(const QStringList &iniPaths);
    // What the running program uses: deployment.ini beside the executable, or else the
    // machine-wide one of an installed client (platform::systemDeploymentFile), over the defaults.
    static Settings forApplication();
};

} // namespace brisqa
