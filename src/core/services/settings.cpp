#include "services/settings.h"

#include "settings_defaults.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace brisqa {

namespace {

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

} // namespace

Settings Settings::defaults()
{
    Settings s;
    s.serviceBaseAddress = trimmedBase(QString::fromUtf8(defaults::serviceBaseAddress));
    s.updateFeedAddress = QString::fromUtf8(defaults::updateFeedAddress);
    s.updatePublicKey = QString::fromUtf8(defaults::updatePublicKey);
    s.postcodeBaseAddress = trimmedBase(QString::fromUtf8(defaults::postcodeBaseAddress));
    s.defaultProductImage = QString::fromUtf8(defaults::defaultProductImage);
    s.emailDomains = splitDomains(QString::fromUtf8(defaults::emailDomains));
    bool ok = false;
    const int timeout = QString::fromUtf8(defaults::requestTimeoutSeconds).toInt(&ok);
    s.requestTimeoutSeconds = ok && timeout > 0 ? timeout : 60;
    s.satSoftwareHouseCnpjProduction = QString::fromUtf8(defaults::satSoftwareHouseCnpjProduction);
    s.satSoftwareHouseCnpjTest = QString::fromUtf8(defaults::satSoftwareHouseCnpjTest);
    s.satSignAcTest = QString::fromUtf8(defaults::satSignAcTest);
    s.satEmitterCnpjTest = QString::fromUtf8(defaults::satEmitterCnpjTest);
    s.satEmitterIeTest = QString::fromUtf8(defaults::satEmitterIeTest);
    s.satEmitterNameTest = QString::fromUtf8(defaults::satEmitterNameTest);
    return s;
}

Settings Settings::fromFile(const QString &iniPath)
{
    Settings s = defaults();
    if (!QFileInfo::exists(iniPath))
        return s;
    QSettings ini(iniPath, QSettings::IniFormat);
    ini.beginGroup(QStringLiteral("deployment"));
    const auto text = [&ini](const char *key, QString &target) {
        const QString k = QString::fromLatin1(key);
        if (ini.contains(k))
            target = ini.value(k).toString();
    };
    text("service_base_address", s.serviceBaseAddress);
    text("update_feed_address", s.updateFeedAddress);
    text("update_public_key", s.updatePublicKey);
    text("postcode_base_address", s.postcodeBaseAddress);
    text("default_product_image", s.defaultProductImage);
    text("sat_software_house_cnpj_production", s.satSoftwareHouseCnpjProduction);
    text("sat_software_house_cnpj_test", s.satSoftwareHouseCnpjTest);
    text("sat_sign_ac_test", s.satSignAcTest);
    text("sat_emitter_cnpj_test", s.satEmitterCnpjTest);
    text("sat_emitter_ie_test", s.satEmitterIeTest);
    text("sat_emitter_name_test", s.satEmitterNameTest);
    s.serviceBaseAddress = trimmedBase(s.serviceBaseAddress);
    s.postcodeBaseAddress = trimmedBase(s.postcodeBaseAddress);
    if (ini.contains(QStringLiteral("email_domains"))) {
        // QSettings reads an unquoted "a;b" as one text and "a, b" as a list: take both.
        const QVariant v = ini.value(QStringLiteral("email_domains"));
        s.emailDomains = splitDomains(v.typeId() == QMetaType::QStringList
                                          ? v.toStringList().join(QLatin1Char(';'))
                                          : v.toString());
    }
    if (ini.contains(QStringLiteral("request_timeout_seconds"))) {
        bool ok = false;
        const int t = ini.value(QStringLiteral("request_timeout_seconds")).toString().toInt(&ok);
        if (ok && t > 0)
            s.requestTimeoutSeconds = t;
    }
    ini.endGroup();
    return s;
}

Settings Settings::forApplication()
{
    return fromFile(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("deployment.ini")));
}

} // namespace brisqa
