#pragma once

#include "models/company.h"
#include "services/service_error.h"
#include "services/settings.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace brisqa {

namespace platform {
class SatLibrary;
}

// The SAT library could not be loaded, or a function of it could not be called.
class SatError : public ServiceError
{
public:
    using ServiceError::ServiceError;
};

// The pipe-separated answer of the SAT library, named by position. Fields past the twelfth
// are ignored; a short answer leaves the later names absent.
struct SatAnswer {
    static const QStringList &names(); // "numeroSessao", "EEEEE", ..., "assinaturaQRCODE"

    QStringList fields;            // at most twelve
    std::optional<QString> xml;    // cancellation: the cancelling CF-e, decoded

    static SatAnswer parse(const QString &text);
    // The field of that name; nullopt when the answer is too short to hold it.
    std::optional<QString> value(QStringView name) const;

    std::optional<QString> mensagem() const { return value(u"mensagem"); }
    std::optional<QString> arquivoCFeBase64() const { return value(u"arquivoCFeBase64"); }
    std::optional<QString> chaveConsulta() const { return value(u"chaveConsulta"); }
};

// The binding of the SAT library of one device model: "SAT_" + model + ".so" (".dll" on
// Windows) in the "dlls" folder beside the executable.
class SatService
{
public:
    // Loads the library; throws SatError "O arquivo <path> não foi encontrado" when it cannot,
    // or when the model is not made of letters, digits, "_" and "-" only.
    SatService(const QString &model, Company company, Settings settings, const QString &dllsFolder = defaultDllsFolder());
    ~SatService();
    SatService(const SatService &) = delete;
    SatService &operator=(const SatService &) = delete;

    static QString defaultDllsFolder();
    static QString libraryPath(const QString &model, const QString &dllsFolder);

    // Issues a CF-e: EnviarDadosVenda with a new call number. Throws SatError when the library
    // lacks the function.
    QCoro::Task<SatAnswer> enviarDados(const QString &activationCode, const QString &saleXml);
    // Cancels the last CF-e, given the 44 digits of its access key (without "CFe"), with the
    // company's activation code. "xml" holds the cancelling CF-e when the SAT sent one.
    QCoro::Task<SatAnswer> CancelarUltimaVenda(const QString &accessKey);

    // The call number (numeroSessao) of the last call, 10000..99999.
    int callNumber() const { return m_callNumber; }

private:
    void drawCallNumber();

    std::unique_ptr<platform::SatLibrary> m_library;
    Company m_company;
    Settings m_settings;
    int m_callNumber = 0;
};

} // namespace brisqa
