#pragma once

// The C interface of the SAT library, as the SEFAZ-SP SAT specification fixes it: UTF-8
// texts in, a pipe-separated UTF-8 answer out (owned by the library).

#ifdef _WIN32
#define SAT_EMULADOR_EXPORT __declspec(dllexport)
#else
#define SAT_EMULADOR_EXPORT __attribute__((visibility("default")))
#endif

extern "C" {
SAT_EMULADOR_EXPORT const char *EnviarDadosVenda(int numeroSessao, const char *codigoDeAtivacao,
                                                 const char *dadosVenda);
SAT_EMULADOR_EXPORT const char *CancelarUltimaVenda(int numeroSessao, const char *codigoDeAtivacao,
                                                    const char *chave, const char *dadosCancelamento);
}
