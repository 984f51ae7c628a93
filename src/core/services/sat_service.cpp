/*
 * Loads the SAT library of one device model and makes its calls. Each call draws a new number,
 * copies its inputs into a closure, runs that on the device thread through DeviceWorker and splits
 * the returned text into a SatAnswer. Cancelling also builds its XML with NfcService beforehand
 * and decodes the returned file afterwards. The closures hold a plain pointer to the library, so
 * the service must outlive a call under way.
 */
#include "services/sat_service.h"

#include "services/device_worker.h"

#include "services/nfc_service.h"
#include "platform/sat_library.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

namespace brisqa {

namespace {

// The model becomes part of a file name, so separators and dots are kept out: "../x" fails, and so
// does an empty model.
bool isSafeModel(const QString &model)
{
    // Anchored on the whole text: "$" alone would also let a name with a trailing newline through.
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z0-9_-]+")));
    return pattern.match(model).hasMatch();
}

QString notFound(const QString &path)
{
    return QString::fromStdString(platform::SatLibrary::notFoundMessage(path.toStdString()));
}

} // namespace

// The order is the answer's format: a name's index here is the index of its field, so entries
// cannot be moved.
const QStringList &SatAnswer::names()
{
    static const QStringList list{
        QStringLiteral("numeroSessao"), QStringLiteral("EEEEE"),           QStringLiteral("CCCC"),
        QStringLiteral("mensagem"),     QStringLiteral("cod"),             QStringLiteral("mensagemSEFAZ"),
        QStringLiteral("arquivoCFeBase64"), QStringLiteral("timeStamp"),   QStringLiteral("chaveConsulta"),
        QStringLiteral("valorTotalCFe"), QStringLiteral("CPFCNPJValue"),   QStringLiteral("assinaturaQRCODE")};
    return list;
}

// Fourteen pieces are cut to twelve. Empty text still gives one field, an empty one.
SatAnswer SatAnswer::parse(const QString &text)
{
    SatAnswer answer;
    answer.fields = text.split(QLatin1Char('|'));
    if (answer.fields.size() > names().size())
        answer.fields.resize(names().size());
    return answer;
}

std::optional<QString> SatAnswer::value(QStringView name) const
{
    // For "a|b|c|d", "mensagem" is at index 3 and gives "d", while "cod" at index 4 gives nullopt.
    // An unknown name also gives nullopt, but a field that is present and empty gives an empty
    // string.
    const qsizetype i = names().indexOf(name);
    if (i < 0 || i >= fields.size())
        return std::nullopt;
    return fields.at(i);
}

SatService::SatService(const QString &model, Company company, Settings settings, const QString &dllsFolder)
    : m_company(std::move(company)), m_settings(std::move(settings))
{
    drawCallNumber();
    // Worked out before the model is checked because the refusal message names the path; nothing
    // is loaded from it until the check passes.
    const QString path = libraryPath(model, dllsFolder);
    if (!isSafeModel(model))
        throw SatError(notFound(path));
    try {
        m_library = platform::SatLibrary::load(QDir::toNativeSeparators(path).toStdString());
    } catch (const platform::SatLibraryError &e) {
        // The library's own reason goes only to the log; the caller gets the not-found message
        // whatever the cause.
        qWarning().noquote() << "SAT library not loaded:" << QString::fromStdString(e.what());
        throw SatError(notFound(path));
    }
}

// Defined here because the header only forward-declares SatLibrary, and unique_ptr needs the
// complete type to delete it.
SatService::~SatService() = default;

QString SatService::defaultDllsFolder()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/dlls");
}

QString SatService::libraryPath(const QString &model, const QString &dllsFolder)
{
    return QFileInfo(dllsFolder).absoluteFilePath() + QLatin1Char('/')
        + QString::fromStdString(platform::SatLibrary::fileName(model.toStdString()));
}

void SatService::drawCallNumber()
{
    // generateDouble() is at least 0 and below 1, so 0 gives 10000, 0.5 gives 55000 and the top is
    // 99999.
    m_callNumber = int(QRandomGenerator::global()->generateDouble() * 90000) + 10000;
}

QCoro::Task<SatAnswer> SatService::enviarDados(const QString &activationCode, const QString &saleXml)
{
    // The closure copies the number, so a later draw does not alter a call still waiting for the
    // device.
    drawCallNumber();
    // The device answers in its own time: the call runs on the device thread.
    // Named, not a temporary of the co_await: GCC 12 destroys such temporaries twice.
    auto call = [library = m_library.get(), number = m_callNumber, code = activationCode.toStdString(),
                 xml = saleXml.toStdString()] {
        try {
            return library->enviarDadosVenda(number, code, xml);
        } catch (const platform::SatLibraryError &e) {
            throw SatError(QString::fromStdString(e.what()));
        }
    };
    const std::string answer = co_await DeviceWorker::instance().run(std::move(call));
    co_return SatAnswer::parse(QString::fromStdString(answer));
}

QCoro::Task<SatAnswer> SatService::CancelarUltimaVenda(const QString &accessKey)
{
    drawCallNumber();
    // The library takes the key with its "CFe" prefix, while cancelXml() is given the bare key.
    const QString key = QStringLiteral("CFe") + accessKey;
    const QString cancelXml = NfcService(m_company, m_settings).cancelXml(accessKey);
    // A company without an activation code sends an empty one.
    auto call = [library = m_library.get(), number = m_callNumber,
                 code = m_company.satActivationCode.value_or(QString()).toStdString(), key = key.toStdString(),
                 xml = cancelXml.toStdString()] {
        try {
            return library->cancelarUltimaVenda(number, code, key, xml);
        } catch (const platform::SatLibraryError &e) {
            throw SatError(QString::fromStdString(e.what()));
        }
    };
    const std::string text = co_await DeviceWorker::instance().run(std::move(call));
    const QString raw = QString::fromStdString(text);
    qWarning().noquote() << raw;
    SatAnswer answer = SatAnswer::parse(raw);
    const std::optional<QString> file = answer.arquivoCFeBase64();
    // Ten characters or fewer are not decoded, which leaves xml unset.
    if (file && file->size() > 10)
        answer.xml = NfcService::decodeCfe(*file);
    co_return answer;
}

} // namespace brisqa
