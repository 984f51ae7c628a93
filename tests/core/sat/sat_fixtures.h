#pragma once

#include "services/check_digits.h"
#include "test_paths.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// What the SAT tests share: a private copy of the emulated SAT library in a "dlls" folder (so
// its state file is the test's own), a valid sale of layout 0.07, and schema validation.
namespace brisqa::satfixture {

// Copies the built emulator into <dir>/dlls/SAT_EMULADOR.so; returns the copy's path.
inline QString installEmulator(const QTemporaryDir &dir)
{
    QDir(dir.path()).mkpath(QStringLiteral("dlls"));
    const QString target = dir.filePath(QStringLiteral("dlls/SAT_EMULADOR.so"));
    QFile::copy(QStringLiteral(BRISQA_SAT_EMULATOR_PATH), target);
    return target;
}

inline QString saleXml(const QString &items, const QString &payments, const QString &version = QStringLiteral("0.07"),
                       const QString &signAc = QStringLiteral("SGR-SAT SISTEMA DE GESTAO E RETAGUARDA DO SAT"))
{
    return QStringLiteral("<CFe><infCFe versaoDadosEnt=\"%1\"><ide><CNPJ>16716114000172</CNPJ><signAC>%2</signAC>"
                          "<numeroCaixa>001</numeroCaixa></ide><emit><CNPJ>08723218000186</CNPJ><IE>149626224113</IE>"
                          "<cRegTribISSQN>1</cRegTribISSQN><indRatISSQN>N</indRatISSQN></emit>"
                          "<dest><CPF>12345678909</CPF><xNome>MARIA</xNome></dest>%3<total><vCFeLei12741>0.00</vCFeLei12741></total>"
                          "<pgto>%4</pgto></infCFe></CFe>")
        .arg(version, signAc, items, payments);
}

inline QString item(int n, const QString &qty, const QString &price, const QString &discount = QStringLiteral("0.00"))
{
    return QStringLiteral("<det nItem=\"%1\"><prod><cProd>%1</cProd><xProd>ITEM &amp; %1</xProd><NCM>33051000</NCM>"
                          "<CFOP>5102</CFOP><uCom>UNID</uCom><qCom>%2</qCom><vUnCom>%3</vUnCom><indRegra>A</indRegra>"
                          "<vDesc>%4</vDesc><vOutro>0.00</vOutro></prod><imposto><vItem12741>0.00</vItem12741>"
                          "<ICMS><ICMSSN102><Orig>0</Orig><CSOSN>102</CSOSN></ICMSSN102></ICMS>"
                          "<PIS><PISNT><CST>07</CST></PISNT></PIS><COFINS><COFINSNT><CST>07</CST></COFINSNT></COFINS>"
                          "</imposto></det>")
        .arg(n)
        .arg(qty, price, discount);
}

inline QString payment(const QString &code, const QString &amount)
{
    return QStringLiteral("<MP><cMP>%1</cMP><vMP>%2</vMP></MP>").arg(code, amount);
}

// xmllint's verdict on a document against one of the official schemas: empty when valid.
inline QString schemaErrors(const QByteArray &xml, const QString &schemaFile)
{
    QProcess p;
    p.start(QStringLiteral("xmllint"),
            {QStringLiteral("--noout"), QStringLiteral("--schema"),
             QString::fromUtf8(testpaths::fiscalFixturesDir) + QStringLiteral("/schemas/") + schemaFile, QStringLiteral("-")});
    p.write(xml);
    p.closeWriteChannel();
    if (!p.waitForFinished(30000))
        return QStringLiteral("xmllint did not finish");
    return p.exitCode() == 0 ? QString() : QString::fromUtf8(p.readAllStandardError());
}

// The modulo-11 check digit of the first 43 digits of an access key.
inline int accessKeyCheckDigit(const QString &key44)
{
    return mod11Digit(key44.left(43).toStdString(), kAccessKeyMaxWeight);
}

} // namespace brisqa::satfixture
