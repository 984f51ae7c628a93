/*
 * Builds the program's settings from compiled-in defaults and at most one deployment.ini.
 * forApplication() names the candidate files, fromFirstOf() picks the first that exists, and
 * fromFile() starts from defaults() and replaces a field only when its key is present and its
 * value passes a check. A refused value costs one warning line and leaves the rest of the file in
 * effect, so loading always yields a complete Settings. The helpers before defaults() do the
 * parsing and checking and keep no state.
 */
#include "services/settings.h"

#include "platform/system_settings.h"

#include "settings_defaults.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>
#include <QUrl>

#include <algorithm>
#include <optional>

namespace brisqa {

namespace {

// Parts are trimmed and empty ones dropped, with the order kept: "@a.com; @b.com;;" gives two
// entries. How many there must be is checked by areEmailDomains().
QStringList splitDomains(const QString &text)
{
    QStringList out;
    for (const QString &part : text.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString d = part.trimmed();
        if (!d.isEmpty())
            out << d;
    }
    return out;
}

QString trimmedBase(QString address)
{
    while (address.endsWith(QLatin1Char('/')))
        address.chop(1);
    return address;
}

// Anchors the pattern at both ends. Without that, a 20-digit text would pass the check for 14
// digits, since a part of it matches.
bool matchesWhole(const QString &text, const char *pattern)
{
    return QRegularExpression(QRegularExpression::anchoredPattern(QString::fromLatin1(pattern))).match(text).hasMatch();
}

// An http(s) address with a host and nothing after the path.
bool isAddress(const QString &text)
{
    const QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme();
    return url.isValid() && (scheme == QLatin1String("https") || scheme == QLatin1String("http"))
        && !url.host().isEmpty() && url.userInfo().isEmpty() && !url.hasQuery() && !url.hasFragment();
}

bool isBaseAddress(const QString &text) { return isAddress(text) && trimmedBase(QUrl(text).path()).isEmpty(); }
bool isAddressOrEmpty(const QString &text) { return text.isEmpty() || isAddress(text); }

// Counts decoded bytes, not characters: the text must decode to exactly 32 bytes, the size of an
// Ed25519 public key. Decoding aborts on a character outside the alphabet instead of skipping it,
// so a mistyped key is refused.
bool isPublicKeyOrEmpty(const QString &text)
{
    if (text.isEmpty())
        return true;
    const auto decoded = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    return decoded && decoded.decoded.size() == 32;
}

// Checks only for 14 plain digits. The check digits are not computed, and a number written with
// dots, slash or dash is refused.
bool isCnpj(const QString &text) { return matchesWhole(text, "[0-9]{14}"); }
bool isCnpjOrEmpty(const QString &text) { return text.isEmpty() || isCnpj(text); }
bool isStateTaxId(const QString &text) { return matchesWhole(text, "[0-9]{2,14}"); }
// signAC is Base64 of a 2048-bit signature: 344 characters, longer never.
bool isSignAc(const QString &text) { return matchesWhole(text, "[^\\r\\n]{1,344}"); }
bool isEmitterName(const QString &text) { return matchesWhole(text, "[^\\r\\n]{1,60}"); }

// A printer queue name: printable, no path separator, at most 127 characters (CUPS's limit).
bool isPrinterName(const QString &text) { return matchesWhole(text, "[^\\s/\\\\#,]{1,127}"); }

// Answers nothing for any other word, which leaves the fallback to the caller: defaults() falls
// back to true, fromFile() keeps the default and warns.
std::optional<bool> readFlag(const QString &text)
{
    const QString t = text.trimmed().toLower();
    if (t == QLatin1String("true") || t == QLatin1String("1") || t == QLatin1String("yes"))
        return true;
    if (t == QLatin1String("false") || t == QLatin1String("0") || t == QLatin1String("no"))
        return false;
    return std::nullopt;
}

// Exactly three entries are needed, and each must have a dot after the @ part: "@mail.com" passes,
// "@mail" does not.
bool areEmailDomains(const QStringList &domains)
{
    return domains.size() == 3
        && std::all_of(domains.cbegin(), domains.cend(), [](const QString &d) {
               return matchesWhole(d, "@[A-Za-z0-9-]+(\\.[A-Za-z0-9-]+)+");
           });
}

// The single line for a setting that cannot be used as written. The value itself is never
// printed: some settings are secrets.
void refuse(const QString &iniPath, const char *key, const char *expected, const QString &instead)
{
    qWarning("Settings: %s in %s is not %s; using %s", key, qUtf8Printable(QDir::toNativeSeparators(iniPath)),
             expected, qUtf8Printable(instead));
}

// A text value as written. QSettings turns an unquoted "a, b" into a list; its parts come back
// joined the way they were most likely written.
QString textOf(const QVariant &v)
{
    return v.typeId() == QMetaType::QStringList ? v.toStringList().join(QStringLiteral(", ")) : v.toString();
}

// A whole number of seconds within 1 to 600; clamped when out of that range, nothing when
// it is no number.
struct Timeout {
    std::optional<int> seconds;
    bool clamped = false;
};
// "900" gives 600 with clamped set, "0" gives 1 with clamped set, and "30s" gives no seconds at
// all.
Timeout readTimeout(const QString &text)
{
    const QString digits = text.trimmed();
    if (!matchesWhole(digits, "[+-]?[0-9]+"))
        return {};
    bool ok = false;
    qlonglong n = digits.toLongLong(&ok);
    // The text is known to be digits with an optional sign, so a failed conversion can only mean
    // overflow. Taking a value one step outside the range, 0 or 601, makes the clamp below land on
    // the limit and still report clamped.
    if (!ok) // more digits than any limit: the far end of the range
        n = digits.startsWith(QLatin1Char('-')) ? qlonglong(Settings::kMinRequestTimeoutSeconds) - 1
                                                : qlonglong(Settings::kMaxRequestTimeoutSeconds) + 1;
    const qlonglong clamped
        = std::clamp<qlonglong>(n, Settings::kMinRequestTimeoutSeconds, Settings::kMaxRequestTimeoutSeconds);
    return {int(clamped), clamped != n};
}

} // namespace

// The compiled-in texts are taken without the checks that fromFile() applies. Only the timeout and
// the cash drawer flag are parsed, each with a fallback of its own, so a bad built-in text cannot
// leave those two unset.
Settings Settings::defaults()
{
    Settings s;
    s.serviceBaseAddress = trimmedBase(QString::fromUtf8(defaults::serviceBaseAddress));
    s.updateFeedAddress = QString::fromUtf8(defaults::updateFeedAddress);
    s.updatePublicKey = QString::fromUtf8(defaults::updatePublicKey);
    s.postcodeBaseAddress = trimmedBase(QString::fromUtf8(defaults::postcodeBaseAddress));
    s.defaultProductImage = QString::fromUtf8(defaults::defaultProductImage);
    s.emailDomains = splitDomains(QString::fromUtf8(defaults::emailDomains));
    s.requestTimeoutSeconds = readTimeout(QString::fromUtf8(defaults::requestTimeoutSeconds))
                                  .seconds.value_or(kDefaultRequestTimeoutSeconds);
    s.satSoftwareHouseCnpjProduction = QString::fromUtf8(defaults::satSoftwareHouseCnpjProduction);
    s.satSoftwareHouseCnpjTest = QString::fromUtf8(defaults::satSoftwareHouseCnpjTest);
    s.satSignAcTest = QString::fromUtf8(defaults::satSignAcTest);
    s.satEmitterCnpjTest = QString::fromUtf8(defaults::satEmitterCnpjTest);
    s.satEmitterIeTest = QString::fromUtf8(defaults::satEmitterIeTest);
    s.satEmitterNameTest = QString::fromUtf8(defaults::satEmitterNameTest);
    s.printer = QString::fromUtf8(defaults::printer);
    s.cashDrawer = readFlag(QString::fromUtf8(defaults::cashDrawer)).value_or(true);
    return s;
}

Settings Settings::fromFile(const QString &iniPath)
{
    Settings s = defaults();
    // A file that does not exist is a normal case and gives the defaults without a warning.
    if (!QFileInfo::exists(iniPath))
        return s;
    QSettings ini(iniPath, QSettings::IniFormat);
    ini.beginGroup(QStringLiteral("deployment"));
    // One row for each plain text setting: its key, the member it fills, its check and the wording
    // for the warning. A new text setting needs only a row here and a value in defaults().
    struct TextSetting {
        const char *key;
        QString Settings::*field;
        bool (*valid)(const QString &);
        const char *expected;
    };
    static const TextSetting texts[] = {
        {"service_base_address", &Settings::serviceBaseAddress, isBaseAddress, "an http(s) scheme and host"},
        {"update_feed_address", &Settings::updateFeedAddress, isAddressOrEmpty, "empty or an http(s) address"},
        {"update_public_key", &Settings::updatePublicKey, isPublicKeyOrEmpty, "empty or a Base64 Ed25519 public key"},
        {"postcode_base_address", &Settings::postcodeBaseAddress, isBaseAddress, "an http(s) scheme and host"},
        {"default_product_image", &Settings::defaultProductImage, isAddressOrEmpty, "empty or an http(s) address"},
        {"sat_software_house_cnpj_production", &Settings::satSoftwareHouseCnpjProduction, isCnpjOrEmpty,
         "empty or a CNPJ of 14 digits"},
        {"sat_software_house_cnpj_test", &Settings::satSoftwareHouseCnpjTest, isCnpj, "a CNPJ of 14 digits"},
        {"sat_sign_ac_test", &Settings::satSignAcTest, isSignAc, "a signAC (1 to 344 characters on one line)"},
        {"sat_emitter_cnpj_test", &Settings::satEmitterCnpjTest, isCnpj, "a CNPJ of 14 digits"},
        {"sat_emitter_ie_test", &Settings::satEmitterIeTest, isStateTaxId, "a state tax id of 2 to 14 digits"},
        {"sat_emitter_name_test", &Settings::satEmitterNameTest, isEmitterName,
         "a name of 1 to 60 characters on one line"},
        {"printer", &Settings::printer, isPrinterName, "a printer queue name or preview"},
    };
    for (const TextSetting &t : texts) {
        const QString key = QString::fromLatin1(t.key);
        // An absent key keeps the default, but a key that is present and empty goes through the
        // check. An empty update_feed_address therefore replaces the default with nothing, while
        // an empty printer is refused.
        if (!ini.contains(key))
            continue;
        const QString value = textOf(ini.value(key)).trimmed();
        if (t.valid(value))
            s.*t.field = value;
        else
            refuse(iniPath, t.key, t.expected, QStringLiteral("the default"));
    }
    // Done after the loop because isBaseAddress() accepts trailing slashes, so a value from the
    // file may still carry them.
    s.serviceBaseAddress = trimmedBase(s.serviceBaseAddress);
    s.postcodeBaseAddress = trimmedBase(s.postcodeBaseAddress);
    if (ini.contains(QStringLiteral("email_domains"))) {
        // QSettings reads an unquoted "a;b" as one text and "a, b" as a list: take both.
        const QVariant v = ini.value(QStringLiteral("email_domains"));
        const QStringList domains = splitDomains(v.typeId() == QMetaType::QStringList
                                                     ? v.toStringList().join(QLatin1Char(';'))
                                                     : v.toString());
        // The list is taken or refused as a whole: two good domains without a third leave all the
        // defaults in place.
        if (areEmailDomains(domains))
            s.emailDomains = domains;
        else
            refuse(iniPath, "email_domains", "three domains, each as @name.tld, separated by ;",
                   QStringLiteral("the default"));
    }
    if (ini.contains(QStringLiteral("request_timeout_seconds"))) {
        const Timeout t = readTimeout(textOf(ini.value(QStringLiteral("request_timeout_seconds"))));
        // Text that is no number keeps the default. A number out of range is used after clamping,
        // with a warning that names the value in effect: 900 warns and sets 600.
        if (!t.seconds) {
            refuse(iniPath, "request_timeout_seconds", "a whole number of seconds",
                   QString::number(s.requestTimeoutSeconds));
        } else {
            if (t.clamped)
                refuse(iniPath, "request_timeout_seconds", "within 1 to 600 seconds", QString::number(*t.seconds));
            s.requestTimeoutSeconds = *t.seconds;
        }
    }
    if (ini.contains(QStringLiteral("cash_drawer"))) {
        const std::optional<bool> flag = readFlag(textOf(ini.value(QStringLiteral("cash_drawer"))));
        if (flag)
            s.cashDrawer = *flag;
        else
            refuse(iniPath, "cash_drawer", "true or false", QStringLiteral("the default"));
    }
    ini.endGroup();
    return s;
}

// The first file that exists is used alone. Files are not merged, so a key it lacks comes from the
// defaults and not from a later file, even when that later file sets it.
Settings Settings::fromFirstOf(const QStringList &iniPaths)
{
    for (const QString &path : iniPaths)
        if (!path.isEmpty() && QFileInfo::exists(path))
            return fromFile(path);
    return defaults();
}

// A deployment.ini beside the program comes first, so it hides the system-wide file completely.
Settings Settings::forApplication()
{
    return fromFirstOf({QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("deployment.ini")),
                        QString::fromStdString(platform::systemDeploymentFile())});
}

} // namespace brisqa
