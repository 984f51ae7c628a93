/*
 * Fills an empty database with demo data: states and cities, two companies with their users, and
 * for each company a catalogue, customers, three past days at the counter and a week of
 * appointments. seedDemo runs it all in one transaction, in the order the foreign keys ask for.
 * The ids made on the way are collected in a CompanyCatalogue, which the later steps index by
 * position, so the order of the seed lists matters. Past sales go through recordSale and so must
 * pass the same checks as a posted one. Dates are counted from the current day.
 */
#include "seed.h"

#include "clock.h"
#include "db.h"
#include "money.h"
#include "sale_recording.h"
#include "services/check_digits.h"
#include "tokens.h"

#include <ctime>
#include <map>
#include <vector>

namespace brisqa::sandbox {

namespace {

// Check digits of Brazilian numbers and barcodes, so the demo data is well formed.
std::string withTwoCheckDigits(std::string base, int maxWeight)
{
    // The second digit is computed over the base with the first digit already appended, so the two
    // rounds cannot be merged or swapped.
    for (int round = 0; round < 2; ++round)
        base.push_back(static_cast<char>('0' + mod11Digit(base, maxWeight)));
    return base;
}

// Takes nine digits and gives eleven; a base with fewer digits would not give a CPF.
std::string withCpfDigits(std::string base9) { return withTwoCheckDigits(std::move(base9), kCpfMaxWeight); }
// Takes twelve digits and gives fourteen. The steps are those of the CPF; only the highest weight
// differs.
std::string withCnpjDigits(std::string base12) { return withTwoCheckDigits(std::move(base12), kCnpjMaxWeight); }

// Appends the thirteenth digit to a base that must hold at least twelve. The digits are weighted
// 1, 3, 1, 3 and so on from the left: 789100001001 sums to 17 + 3 × 10 = 47, so the check digit is
// 3 and the result 7891000010013.
std::int64_t ean13(const std::string &base12)
{
    int sum = 0;
    for (std::size_t i = 0; i < 12; ++i)
        sum += (base12[i] - '0') * (i % 2 ? 3 : 1);
    // The outer remainder turns 10 into 0 when the sum ends in 0; without it two digits would be
    // appended.
    return std::stoll(base12 + std::to_string((10 - sum % 10) % 10));
}

// Makes the file name part of an image path: lower case, accents folded, and each run of other
// characters turned into one dash, with none at the start. "Lixa de Unha (unidade)" becomes
// "lixa-de-unha-unidade". An image must be stored under the name made here to be found.
std::string slug(const std::string &name)
{
    static const std::map<std::string, char> accents = {
        {"á", 'a'}, {"à", 'a'}, {"â", 'a'}, {"ã", 'a'}, {"é", 'e'}, {"ê", 'e'}, {"í", 'i'}, {"ó", 'o'},
        {"ô", 'o'}, {"õ", 'o'}, {"ú", 'u'}, {"ç", 'c'}, {"Á", 'a'}, {"É", 'e'}, {"Ó", 'o'}, {"Ç", 'c'}};
    std::string out;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        // Takes a byte of 0x80 or more as the first of a two-byte UTF-8 character, which holds for
        // the Portuguese accented letters. A pair that is not in the table is dropped without
        // leaving a dash. The extra increment skips the second byte.
        if (c >= 0x80 && i + 1 < name.size()) {
            auto it = accents.find(name.substr(i, 2));
            if (it != accents.end())
                out.push_back(it->second);
            ++i;
            continue;
        }
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
            out.push_back(static_cast<char>(c));
        else if (c >= 'A' && c <= 'Z')
            out.push_back(static_cast<char>(c - 'A' + 'a'));
        else if (!out.empty() && out.back() != '-')
            out.push_back('-');
    }
    // A closing bracket or other sign at the end of the name leaves one dash behind, removed here.
    while (!out.empty() && out.back() == '-')
        out.pop_back();
    // By now the text is plain ASCII, so cutting it by bytes cannot split a character.
    return out.substr(0, 60);
}

// The two codes go to the ibge_code columns of the state and of its capital. The other cities are
// inserted without a code.
struct StateSeed {
    const char *uf, *name;
    int code;
    const char *capital;
    int capitalCode;
    std::vector<const char *> others;
};

// Built on the first call and kept. The order of the list decides the ids the states and cities
// get in an empty database.
const std::vector<StateSeed> &states()
{
    static const std::vector<StateSeed> list = {
        {"AC", "Acre", 12, "Rio Branco", 1200401, {"Cruzeiro do Sul", "Sena Madureira"}},
        {"AL", "Alagoas", 27, "Maceió", 2704302, {"Arapiraca", "Palmeira dos Índios"}},
        {"AP", "Amapá", 16, "Macapá", 1600303, {"Santana", "Laranjal do Jari"}},
        {"AM", "Amazonas", 13, "Manaus", 1302603, {"Parintins", "Itacoatiara"}},
        {"BA", "Bahia", 29, "Salvador", 2927408, {"Feira de Santana", "Vitória da Conquista", "Ilhéus"}},
        {"CE", "Ceará", 23, "Fortaleza", 2304400, {"Juazeiro do Norte", "Sobral"}},
        {"DF", "Distrito Federal", 53, "Brasília", 5300108, {}},
        {"ES", "Espírito Santo", 32, "Vitória", 3205309, {"Vila Velha", "Serra", "Cariacica"}},
        {"GO", "Goiás", 52, "Goiânia", 5208707, {"Anápolis", "Aparecida de Goiânia"}},
        {"MA", "Maranhão", 21, "São Luís", 2111300, {"Imperatriz", "Caxias"}},
        {"MT", "Mato Grosso", 51, "Cuiabá", 5103403, {"Várzea Grande", "Rondonópolis"}},
        {"MS", "Mato Grosso do Sul", 50, "Campo Grande", 5002704, {"Dourados", "Três Lagoas"}},
        {"MG", "Minas Gerais", 31, "Belo Horizonte", 3106200, {"Uberlândia", "Juiz de Fora", "Contagem"}},
        {"PA", "Pará", 15, "Belém", 1501402, {"Ananindeua", "Santarém"}},
        {"PB", "Paraíba", 25, "João Pessoa", 2507507, {"Campina Grande", "Patos"}},
        {"PR", "Paraná", 41, "Curitiba", 4106902, {"Londrina", "Maringá", "Ponta Grossa"}},
        {"PE", "Pernambuco", 26, "Recife", 2611606, {"Olinda", "Caruaru", "Petrolina"}},
        {"PI", "Piauí", 22, "Teresina", 2211001, {"Parnaíba", "Picos"}},
        {"RJ", "Rio de Janeiro", 33, "Rio de Janeiro", 3304557, {"Niterói", "Petrópolis", "Duque de Caxias"}},
        {"RN", "Rio Grande do Norte", 24, "Natal", 2408102, {"Mossoró", "Parnamirim"}},
        {"RS", "Rio Grande do Sul", 43, "Porto Alegre", 4314902, {"Caxias do Sul", "Pelotas", "Canoas"}},
        {"RO", "Rondônia", 11, "Porto Velho", 1100205, {"Ji-Paraná", "Ariquemes"}},
        {"RR", "Roraima", 14, "Boa Vista", 1400100, {"Rorainópolis", "Caracaraí"}},
        {"SC", "Santa Catarina", 42, "Florianópolis", 4205407, {"Joinville", "Blumenau", "Chapecó"}},
        {"SP", "São Paulo", 35, "São Paulo", 3550308, {"Campinas", "Santos", "Ribeirão Preto", "Sorocaba"}},
        {"SE", "Sergipe", 28, "Aracaju", 2800308, {"Lagarto", "Itabaiana"}},
        {"TO", "Tocantins", 17, "Palmas", 1721000, {"Araguaína", "Gurupi"}},
    };
    return list;
}

// Prices are in reais and become cents on insert. The stock is in units, or in kilograms for a
// weighed product. The barcode and photo flags only say whether seedCatalogue makes a number or a
// path; without them the column stays NULL.
struct ProductSeed {
    const char *name;
    double price;
    double available;
    bool barcode;
    bool weighed;
    bool photo;
};

// Positions matter: the combos name their products by index (0, 1, 2, 12 and 15), past sales pick
// by index too, and the barcode contains the position. Add new products at the end, since one put
// in the middle changes the combos' contents and the barcodes after it.
const std::vector<ProductSeed> &products()
{
    static const std::vector<ProductSeed> list = {
        {"Shampoo Hidratante 300 ml", 39.90, 24, true, false, true},
        {"Condicionador Hidratante 300 ml", 42.90, 18, true, false, true},
        {"Máscara de Reconstrução 250 g", 69.90, 12, true, false, true},
        {"Óleo Reparador de Pontas 60 ml", 54.90, 9, true, false, true},
        {"Leave-in Protetor Térmico 150 ml", 47.50, 15, true, false, true},
        {"Shampoo Antirresíduo 500 ml", 35.00, 0, true, false, true},
        {"Shampoo Matizador 300 ml", 58.00, 7, true, false, true},
        {"Condicionador Cachos 300 ml", 44.90, 11, true, false, true},
        {"Creme para Pentear Cachos 500 g", 38.90, 20, true, false, true},
        {"Gel Fixador 250 g", 22.90, 30, true, false, true},
        {"Pomada Modeladora 80 g", 34.90, 14, true, false, true},
        {"Spray Fixador 400 ml", 41.90, 0, true, false, true},
        {"Esmalte Vermelho Clássico", 9.90, 40, true, false, true},
        {"Esmalte Nude Rosado", 9.90, 36, true, false, true},
        {"Esmalte Branco Francesinha", 9.90, 3, true, false, true},
        {"Base Fortalecedora de Unhas", 14.90, 22, true, false, true},
        {"Removedor de Esmalte 100 ml", 8.50, 25, true, false, false},
        {"Óleo Secante de Esmalte", 16.90, 10, true, false, true},
        {"Lixa de Unha (unidade)", 1.50, 200, false, false, false},
        {"Palito de Laranjeira (pacote)", 4.90, 50, false, false, false},
        {"Creme para Mãos 75 g", 19.90, 16, true, false, true},
        {"Hidratante Corporal 400 ml", 32.90, 8, true, false, true},
        {"Protetor Solar Facial FPS 50", 59.90, 6, true, false, true},
        {"Sérum Facial Vitamina C", 89.90, 4, true, false, true},
        {"Água Micelar 200 ml", 29.90, 0, true, false, true},
        {"Máscara Facial de Argila", 27.90, 9, true, false, true},
        {"Pinça de Sobrancelha Inox", 24.90, 12, true, false, true},
        {"Escova Raquete", 49.90, 5, true, false, true},
        {"Pente de Carbono", 12.90, 18, true, false, false},
        {"Touca de Cetim", 29.90, 7, true, false, true},
        {"Elástico de Cabelo (kit 10)", 9.90, 45, true, false, false},
        {"Presilha de Cabelo (par)", 6.90, 0, false, false, false},
        {"Tônico Capilar Antiqueda", 64.90, 6, true, false, true},
        {"Ampola de Tratamento", 12.90, 60, true, false, true},
        {"Kit Viagem Shampoo e Condicionador", 27.00, 10, true, false, true},
        {"Balm para Barba 60 g", 36.90, 8, true, false, true},
        {"Óleo para Barba 30 ml", 39.90, 9, true, false, true},
        {"Sais de Banho (kg)", 42.00, 5.5, false, true, true},
        {"Argila Verde (kg)", 36.00, 3.2, false, true, true},
        {"Henna Natural (kg)", 120.00, 1.75, false, true, true},
        {"Cera Depilatória a Granel (kg)", 58.00, 4.0, false, true, false},
        {"Vale Presente Perfumado", 15.00, 0, true, false, false},
    };
    return list;
}

struct ServiceSeed {
    const char *name;
    double price;
};

// Also used by position: the combos take services 1, 3, 4, 8, 9 and 11, and the past sales and
// appointments pick from the first ten.
const std::vector<ServiceSeed> services = {
    {"Corte Feminino", 80.00},  {"Corte Masculino", 45.00},       {"Escova", 50.00},       {"Manicure", 35.00},
    {"Pedicure", 40.00},        {"Coloração", 150.00},            {"Hidratação", 70.00},   {"Design de Sobrancelha", 40.00},
    {"Maquiagem", 120.00},      {"Barba", 35.00},                 {"Progressiva", 220.00}, {"Penteado", 110.00},
};

// The id is read straight after the insert, before another one on the same connection can replace
// it.
std::int64_t insert(Db &db, const std::string &sql, const std::vector<SqlValue> &params)
{
    db.exec(sql, params);
    return db.lastInsertId();
}

// The seed lists write a missing value as an empty text; the database holds NULL for it.
SqlValue textOrNull(const std::string &s) { return s.empty() ? SqlValue(nullptr) : SqlValue(s); }

// Local midnight of today, in epoch milliseconds.
std::int64_t todayStartMs()
{
    std::time_t now = std::time(nullptr);
    std::tm parts{};
    localtime_r(&now, &parts);
    parts.tm_hour = parts.tm_min = parts.tm_sec = 0;
    // Lets mktime work out whether daylight saving applies at midnight, which may differ from what
    // applies now.
    parts.tm_isdst = -1;
    return static_cast<std::int64_t>(std::mktime(&parts)) * 1000;
}

// The ids of one company's rows, gathered as they are inserted. seedDemo sets the company, the
// operator and the professionals, seedCatalogue adds the products, services, methods and
// categories, and seedCustomers the customers. The past days and the appointments then only read
// it.
struct CompanyCatalogue {
    std::int64_t company;
    std::vector<std::int64_t> products;    // ids in seed order
    std::vector<std::int64_t> services;
    // Looked up with at(), so a method name misspelt in a seed list throws instead of inserting a
    // wrong id.
    std::map<std::string, std::int64_t> methods;  // by name
    std::vector<std::int64_t> professionals;
    std::vector<std::int64_t> customers;
    std::int64_t operatorId = 0, pickup = 0, complement = 0;
    std::vector<std::int64_t> expenses;
};

// Products and services go in before the combos, which need their ids. The prefix keeps the two
// companies' barcodes apart.
void seedCatalogue(Db &db, CompanyCatalogue &c, int barcodePrefix)
{
    int n = 0;
    for (const ProductSeed &p : products()) {
        ++n;
        // Twelve digits for ean13: with prefix 1 the first product gets 789100001001, with prefix
        // 2 it gets 789100002001. The ranges stay apart as long as a company has fewer than 1000
        // products.
        const std::string code = std::to_string(789100000000LL + barcodePrefix * 1000 + n);
        c.products.push_back(insert(
            db,
            "INSERT INTO items (company_id, type, name, price_cents, available, minimum_quantity, barcode, photo, ncm, cfop, "
            "unit, csosn, pis, cofins, origin_id, weighed) VALUES (?, 'Product', ?, ?, ?, ?, ?, ?, ?, '5102', ?, '102', '49', "
            "'49', 0, ?)",
            {c.company, std::string(p.name), toCents(p.price), p.available, std::int64_t{p.weighed ? 1 : 3},
             p.barcode ? SqlValue(ean13(code)) : SqlValue(nullptr),
             p.photo ? SqlValue("/images/products/" + slug(p.name) + ".png") : SqlValue(nullptr),
             std::string(p.weighed ? "25309090" : "33051000"), std::string(p.weighed ? "KG" : "UNID"),
             std::int64_t{p.weighed ? 1 : 0}}));
    }
    // No stock figure is given, so available stays NULL for services, as it does for the combos
    // below.
    for (const ServiceSeed &s : services)
        c.services.push_back(insert(db,
                                    "INSERT INTO items (company_id, type, name, price_cents, photo, ncm, cfop, unit, csosn, "
                                    "pis, cofins, origin_id) VALUES (?, 'Service', ?, ?, ?, '00000000', '5933', 'UNID', "
                                    "'102', '49', '49', 0)",
                                    {c.company, std::string(s.name), toCents(s.price),
                                     "/images/services/" + slug(s.name) + ".png"}));
    struct Combo {
        const char *name;
        double price;
        std::vector<std::pair<std::int64_t, double>> children;
    };
    // A combo has a price of its own, not the sum of its parts. "Kit Unhas Perfeitas" holds a
    // manicure at 35.00, two polishes at 9.90 and a base coat at 14.90, 69.70 in all, and sells at
    // 49.90.
    const std::vector<Combo> combos = {
        {"Combo Dia da Noiva", 250.00, {{c.services[8], 1}, {c.services[11], 1}, {c.services[3], 1}}},
        {"Kit Cabelo Perfeito", 139.90, {{c.products[0], 1}, {c.products[1], 1}, {c.products[2], 1}}},
        {"Combo Pé e Mão", 65.00, {{c.services[3], 1}, {c.services[4], 1}}},
        {"Combo Corte e Barba", 70.00, {{c.services[1], 1}, {c.services[9], 1}}},
        {"Kit Unhas Perfeitas", 49.90, {{c.services[3], 1}, {c.products[12], 2}, {c.products[15], 1}}},
    };
    for (const Combo &combo : combos) {
        const std::int64_t id = insert(db,
                                       "INSERT INTO items (company_id, type, name, price_cents, photo, ncm, cfop, unit, csosn, "
                                       "pis, cofins, origin_id) VALUES (?, 'Combo', ?, ?, ?, '33051000', '5102', 'UNID', '102', "
                                       "'49', '49', 0)",
                                       {c.company, std::string(combo.name), toCents(combo.price),
                                        "/images/products/" + slug(combo.name) + ".png"});
        // The position is part of the primary key and the order in which readLine compares a
        // posted combo's components with these rows.
        std::int64_t position = 0;
        for (const auto &[child, qty] : combo.children)
            db.exec("INSERT INTO combo_children (combo_id, child_id, qty, position) VALUES (?, ?, ?, ?)",
                    {id, child, qty, position++});
    }
    // Each pair is the stock and the minimum quantity. Materials get no price, so the column's
    // default of 0 applies, and readLine refuses them as sale lines.
    const std::vector<std::pair<const char *, std::pair<int, int>>> materials = {
        {"Luvas Descartáveis (par)", {120, 30}}, {"Papel Alumínio (rolo)", {8, 3}},    {"Tinta Capilar 6.0", {14, 5}},
        {"Água Oxigenada 20 vol", {9, 4}},       {"Algodão (pacote)", {2, 5}},         {"Toalha Descartável", {300, 50}},
        {"Lixa Descartável", {150, 40}},         {"Touca Descartável", {0, 20}},
    };
    for (const auto &[name, q] : materials)
        db.exec("INSERT INTO items (company_id, type, name, available, minimum_quantity) VALUES (?, 'Material', ?, ?, ?)",
                {c.company, std::string(name), static_cast<double>(q.first), std::int64_t{q.second}});

    // The names are also the keys used by the past sales, so renaming one here means renaming it
    // there. The code "01" is the one from which recordSale can take change.
    const std::vector<std::pair<const char *, const char *>> methods = {
        {"Dinheiro", "01"}, {"Cartão de Crédito", "03"}, {"Cartão de Débito", "04"}, {"PIX", "17"}, {"Crédito Loja", "05"}};
    std::int64_t position = 0;
    for (const auto &[name, code] : methods)
        c.methods[name] = insert(db, "INSERT INTO payment_methods (company_id, name, sefaz_id, position) VALUES (?, ?, ?, ?)",
                                 {c.company, std::string(name), std::string(code), position++});

    c.pickup = insert(db, "INSERT INTO categories (company_id, name, kind) VALUES (?, 'Sangria', 'PICKUP')", {c.company});
    c.complement = insert(db, "INSERT INTO categories (company_id, name, kind) VALUES (?, 'Complemento', 'COMPLEMENT')",
                          {c.company});
    // The order counts: seedPastDays books its snack expense on the second of these.
    for (const char *name : {"Material de Limpeza", "Lanche da Equipe", "Transporte e Entregas", "Manutenção do Salão",
                             "Compra de Insumos", "Despesas Administrativas e Tarifas Bancárias"})
        c.expenses.push_back(insert(db, "INSERT INTO categories (company_id, name, kind) VALUES (?, ?, 'EXPENSE')",
                                    {c.company, std::string(name)}));
    // seedCustomers picks a channel by an offset from 0 to 5, so with fewer than six some
    // customers would get none.
    for (const char *name : {"Instagram", "Indicação de Amigo", "Google", "Facebook", "Passando na Frente", "WhatsApp"})
        db.exec("INSERT INTO channels (company_id, name) VALUES (?, ?)", {c.company, std::string(name)});
}

// Searches by state as well as by name, because Brazilian cities in different states can share a
// name. The states and cities must be in the database by then.
std::int64_t cityId(Db &db, const char *uf, const char *name)
{
    return db.scalar("SELECT c.id FROM cities c JOIN states s ON s.id = c.state_id WHERE s.short_name = ? AND c.name = ?",
                     {std::string(uf), std::string(name)});
}

// The people have gaps on purpose of the lists: some lack an e-mail, a phone, an address or a
// birth date. A company customer follows them, so it is the last of the thirteen ids. The channels
// must exist already, which is why seedCatalogue runs first.
void seedCustomers(Db &db, CompanyCatalogue &c, const char *uf, const char *city, int seedBase)
{
    struct Person {
        const char *name, *email, *phone, *street, *district, *birth;
    };
    const std::vector<Person> people = {
        {"Mariana Alves Costa", "mariana.costa@exemplo.com.br", "(11) 98765-4321", "Rua das Flores", "Centro", "1990-03-14"},
        {"Juliana Ferreira", "juliana.ferreira@exemplo.com.br", "(11) 97654-3210", "Avenida Brasil", "Jardins", "1985-07-02"},
        {"Patrícia Gomes", "", "(11) 96543-2109", "Rua Augusta", "Consolação", ""},
        {"Fernanda Ribeiro", "fe.ribeiro@exemplo.com.br", "", "Rua Oscar Freire", "Pinheiros", "1995-11-23"},
        {"Camila Rodrigues", "camila.r@exemplo.com.br", "(11) 95432-1098", "", "", "1988-01-30"},
        {"Ricardo Oliveira", "ricardo.oliveira@exemplo.com.br", "(11) 94321-0987", "Rua Harmonia", "Vila Madalena", "1979-05-19"},
        {"Beatriz Santos", "bia.santos@exemplo.com.br", "(11) 93210-9876", "Rua Bela Cintra", "Consolação", "2000-09-08"},
        {"Lucas Pereira", "", "(11) 92109-8765", "Alameda Santos", "Cerqueira César", ""},
        {"Amanda Carvalho", "amanda.carvalho@exemplo.com.br", "(11) 91098-7654", "Rua Haddock Lobo", "Cerqueira César", "1992-12-01"},
        {"Rafaela Martins", "rafaela.m@exemplo.com.br", "(11) 99887-6655", "Rua Estados Unidos", "Jardim América", "1983-04-17"},
        {"Thiago Barbosa", "thiago.b@exemplo.com.br", "(11) 98776-5544", "Rua Teodoro Sampaio", "Pinheiros", "1991-08-25"},
        {"Larissa Souza", "larissa.souza@exemplo.com.br", "(11) 97665-4433", "Rua Fradique Coutinho", "Pinheiros", "1997-02-11"},
    };
    const std::int64_t state = db.scalar("SELECT id FROM states WHERE short_name = ?", {std::string(uf)});
    const std::int64_t cityRow = cityId(db, uf, city);
    int n = 0;
    for (const Person &p : people) {
        ++n;
        // Gives a different nine-digit base per person: from 123456000 the first is 123463919 and
        // the twelfth 123551028. The seedBase of the other company lies far enough away that no
        // CPF appears twice.
        const std::string cpf = withCpfDigits(std::to_string(seedBase + n * 7919));
        // Keeps the digits alone: "(11) 98765-4321" is stored as 11987654321 next to the formatted
        // number.
        std::string phoneDigits;
        for (const char *ch = p.phone; *ch; ++ch)
            if (*ch >= '0' && *ch <= '9')
                phoneDigits.push_back(*ch);
        // The street decides about the whole address: when it is empty the city, state, zip and
        // number are NULL too. The number is made from the position, 113 for the first person and
        // 126 for the second.
        c.customers.push_back(insert(
            db,
            "INSERT INTO customers (company_id, contributor_type, short_name, full_name, federal_tax_id, phone, phone_digits, "
            "email, city_id, state_id, country_id, address, zip, neighborhood, address_number, complement, channel_id, "
            "birthdate, created_at) VALUES (?, 'CONTACT', ?, ?, ?, ?, ?, ?, ?, ?, 1, ?, ?, ?, ?, NULL, "
            "(SELECT id FROM channels WHERE company_id = ? ORDER BY id LIMIT 1 OFFSET ?), ?, ?)",
            {c.company, std::string(p.name), std::string(p.name), cpf, textOrNull(p.phone), textOrNull(phoneDigits),
             textOrNull(p.email), *p.street ? SqlValue(cityRow) : SqlValue(nullptr),
             *p.street ? SqlValue(state) : SqlValue(nullptr), textOrNull(p.street),
             *p.street ? SqlValue(std::string("01310100")) : SqlValue(nullptr), textOrNull(p.district),
             *p.street ? SqlValue(std::to_string(100 + n * 13)) : SqlValue(nullptr), c.company, std::int64_t{n % 6},
             textOrNull(p.birth), localStamp(nowMs())}));
    }
    // A company customer, for the CNPJ paths.
    c.customers.push_back(insert(db,
                                 "INSERT INTO customers (company_id, contributor_type, short_name, full_name, federal_tax_id, "
                                 "email, country_id, created_at) VALUES (?, 'COMPANY', 'Eventos Aurora Ltda', "
                                 "'Eventos Aurora Ltda', ?, 'contato@eventosaurora.com.br', 1, ?)",
                                 {c.company, withCnpjDigits(std::to_string(112223330001LL + seedBase % 97)),
                                  localStamp(nowMs())}));
}

// A sale recorded at a given time as the counter would have posted it, with its payments split
// evenly over the methods (the last one taking the odd cents); a cancelled one is cancelled ten
// minutes later. The catalogue's stock figures already count these sales.
void pastSale(Db &db, const CompanyCatalogue &c, std::int64_t cashier, std::int64_t at, std::int64_t salesman,
              const std::vector<std::pair<std::int64_t, double>> &lines, const std::vector<std::string> &methods,
              bool cancelled)
{
    std::int64_t total = 0;
    Json items = Json::array();
    for (const auto &[itemId, qty] : lines) {
        // The price is read back from the catalogue because recordSale refuses a line at another
        // one. Dividing by 100 gives the decimal amount a posted body carries.
        const Json item = db.row("SELECT type, price_cents FROM items WHERE id = ?", {itemId});
        const double price = item["price_cents"].get<std::int64_t>() / 100.0;
        total += toCents(price * qty);
        items.push_back({{"item_type", item["type"]}, {"item_id", itemId}, {"price", price}, {"qty", qty},
                         {"discount", 0}, {"subtotal", price * qty}});
    }
    // The card payments carry an NSU made from the sale's id: the table's next row id.
    const std::int64_t nextSale = db.scalar("SELECT COALESCE(MAX(id), 0) + 1 FROM sales");
    Json payments = Json::array();
    std::int64_t left = total;
    for (std::size_t i = 0; i < methods.size(); ++i) {
        // The division drops the remainder and the last payment takes what is left: 10001 over two
        // methods gives 5000 and 5001. The parts add up to the total, so recordSale finds no
        // change to take out.
        const std::int64_t amount = i + 1 == methods.size() ? left : total / static_cast<std::int64_t>(methods.size());
        left -= amount;
        payments.push_back({{"company_payment_method_id", c.methods.at(methods[i])},
                            {"amount", amount / 100.0},
                            {"parcels", methods[i] == "Cartão de Crédito" ? 2 : 0},
                            {"nsu", methods[i].rfind("Cartão", 0) == 0 ? Json(std::to_string(100000 + nextSale * 7))
                                                                        : Json(nullptr)}});
    }
    const Json body = {{"cashier_id", cashier},
                       {"customer_id", at % 3 ? Json(c.customers[static_cast<std::size_t>(at / 60000 % 10)]) : Json(nullptr)},
                       {"salesman_id", salesman},
                       {"total", total / 100.0},
                       {"subtotal", total / 100.0},
                       {"discount", 0},
                       {"sale_items", std::move(items)},
                       {"sale_payments", std::move(payments)}};
    const std::int64_t sale = recordSale(db, {c.company, c.operatorId, at}, body, StockMovement::AlreadyCounted);
    if (cancelled)
        cancelRecordedSale(db, sale, "Cliente desistiu da compra", c.operatorId, at + 600000,
                           StockMovement::AlreadyCounted);
}

// Writes three days, the oldest first so that ids grow with time. Each has a cashier opened at
// nine, six sales, the drawer's other movements and a closing that agrees with them.
void seedPastDays(Db &db, const CompanyCatalogue &c)
{
    const std::int64_t today = todayStartMs();
    const std::int64_t hour = 3600000, day = 24 * hour;
    for (int back = 3; back >= 1; --back) {
        const std::int64_t open = today - back * day + 9 * hour;
        const std::int64_t cashier = insert(db,
                                            "INSERT INTO cashiers (company_id, opened_by, start_cents, created_at, updated_at) "
                                            "VALUES (?, ?, ?, ?, ?)",
                                            {c.company, c.operatorId, std::int64_t{10000}, localStamp(open), localStamp(open)});
        // One list of methods per sale of the day, so its length must match the loop below.
        const std::vector<std::vector<std::string>> payments = {
            {"Dinheiro"}, {"Cartão de Crédito"}, {"PIX"}, {"Cartão de Débito", "Dinheiro"}, {"PIX", "Cartão de Crédito"}, {"Dinheiro"}};
        for (int s = 0; s < 6; ++s) {
            // Sale number s falls s + 1 hours after opening plus 0 to 49 minutes, so the times
            // rise with s and stay before the close. Three days back, the first sale is at 10:21,
            // from 21 % 50.
            const std::int64_t at = open + (s + 1) * hour + (back * 7 + s * 11) % 50 * 60000;
            // Service and product shift with the day, so the days differ. One day back, sale 2
            // takes service 3 at 35.00 and, being even, product 11 at 41.90: 76.90 in all.
            std::vector<std::pair<std::int64_t, double>> lines = {{c.services[static_cast<std::size_t>((s + back) % 10)], 1}};
            if (s % 2 == 0)
                lines.push_back({c.products[static_cast<std::size_t>((s * 5 + back) % 30)], 1});
            // The last argument cancels one sale per company, the fifth of the day two days back.
            pastSale(db, c, cashier, at, c.professionals[static_cast<std::size_t>(s % c.professionals.size())], lines,
                     payments[static_cast<std::size_t>(s)], s == 4 && back == 2);
        }
        // Writes a movement that belongs to no sale, on the cash method: "D" takes money out of
        // the drawer and "C" puts it in. An empty text is stored as NULL.
        auto entry = [&](std::int64_t category, const char *kind, const char *op, std::int64_t cents, const char *text,
                         std::int64_t at) {
            db.exec("INSERT INTO entries (company_id, cashier_id, category_id, payment_method_id, kind, operation, amount_cents, "
                    "description, created_by, created_at, created_day, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                    {c.company, cashier, category, c.methods.at("Dinheiro"), std::string(kind), std::string(op), cents,
                     textOrNull(text), c.operatorId, localStamp(at), localDay(at), localStamp(at)});
        };
        entry(c.expenses[1], "EXPENSE", "D", 2350, "Pão de queijo e café", open + 3 * hour);
        entry(c.pickup, "PICKUP", "D", 5000, "", open + 8 * hour);
        if (back == 2)
            entry(c.complement, "COMPLEMENT", "C", 3000, "", open + 2 * hour);
        const std::int64_t close = open + 10 * hour;
        // Runs after the day's sales are recorded and counts their cash as stored, including the
        // cash half of a split payment. The cancelled sale is left out.
        const std::int64_t cash = db.scalar("SELECT COALESCE(SUM(p.amount_cents), 0) FROM sale_payments p JOIN sales s ON "
                                            "s.id = p.sale_id WHERE s.cashier_id = ? AND s.status <> 'DELETED' AND "
                                            "p.payment_method_id = ?",
                                            {cashier, c.methods.at("Dinheiro")});
        // Opening money plus cash sales and complement, less pickup and expense; the constants
        // repeat the amounts entered above and must change with them. Three days back the cash
        // sales are 8990 + 3500 + 12000 = 24490, so the drawer closes at 27140.
        const std::int64_t closing = 10000 + cash + (back == 2 ? 3000 : 0) - 5000 - 2350;
        // The deposit is what exceeds the 10000 the drawer opened with, 17140 in that example.
        db.exec("UPDATE cashiers SET closed_by = ?, end_cents = ?, deposit_cents = ?, note = ?, closed_at = ?, updated_at = ? "
                "WHERE id = ?",
                {c.operatorId, closing, closing - 10000, std::string("Fechamento sem divergências"), localStamp(close),
                 localStamp(close), cashier});
    }
}

void seedAppointments(Db &db, const CompanyCatalogue &c)
{
    // This week, Monday to Saturday, at salon hours (Brasília time, held in UTC).
    const std::int64_t hour = 3600000, day = 24 * hour;
    std::time_t now = std::time(nullptr);
    std::tm parts{};
    gmtime_r(&now, &parts);
    // Taking the time of day off the current second gives midnight in UTC, not in local time; the
    // hours added below count from there.
    const std::int64_t utcMidnight = (static_cast<std::int64_t>(now) - parts.tm_hour * 3600 - parts.tm_min * 60 - parts.tm_sec) * 1000;
    // tm_wday has Sunday as 0, which becomes 6 here, so on a Sunday the week shown is the one that
    // ends that day.
    const int weekday = (parts.tm_wday + 6) % 7; // Monday 0
    const std::int64_t monday = utcMidnight - weekday * day;
    const char *statuses[] = {"CONFIRMED", "SCHEDULED", "SCHEDULED", "CONFIRMED", "CANCELED", "SCHEDULED"};
    int n = 0;
    for (int d = 0; d < 6; ++d) {
        for (int slot = 0; slot < 4; ++slot, ++n) {
            // Slots are two hours apart, odd days start an hour later and odd slots half an hour
            // later. On Tuesday slot 1 is 12 + 2 + 1 hours and 30 minutes, 15:30 UTC or 12:30 in
            // Brasília.
            const std::int64_t start = monday + d * day + (12 + slot * 2 + (d % 2)) * hour + (slot % 2) * 30 * 60000; // 09:00 BRT on
            const std::int64_t service = c.services[static_cast<std::size_t>(n % 10)];
            const std::int64_t professional = c.professionals[static_cast<std::size_t>(n % c.professionals.size())];
            const std::string status = statuses[n % 6];
            // Even slots last 30 minutes and odd ones 60, so each ends before the next begins. One
            // in five has no customer. The start and end are UTC stamps while created_at is a
            // local one. A cancelled appointment also gets a deleted_at.
            const std::int64_t id = insert(
                db,
                "INSERT INTO appointments (company_id, customer_id, professional_id, service_id, note, status, started_at, "
                "ended_at, created_by_id, updated_by_id, created_at, deleted_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                {c.company, n % 5 == 4 ? SqlValue(nullptr) : SqlValue(c.customers[static_cast<std::size_t>(n % c.customers.size())]),
                 professional, service, n % 3 == 0 ? SqlValue(std::string("Cliente prefere horário pontual")) : SqlValue(nullptr),
                 status, utcStamp(start), utcStamp(start + (slot % 2 ? 60 : 30) * 60000), c.operatorId, c.operatorId,
                 localStamp(monday - 2 * day + n * 60000), status == "CANCELED" ? SqlValue(utcStamp(monday)) : SqlValue(nullptr)});
            db.exec("INSERT INTO appointment_history (appointment_id, user_id, changes_to_text, created_at) VALUES (?, ?, ?, ?)",
                    {id, c.operatorId, std::string("<p>Agendamento <b>criado</b>.</p>"), localStamp(monday - 2 * day + n * 60000)});
            // SCHEDULED is the state an appointment starts in, so only the others get a second
            // history row, dated one day after the creation.
            if (status != "SCHEDULED")
                db.exec("INSERT INTO appointment_history (appointment_id, user_id, changes_to_text, created_at) VALUES (?, ?, ?, ?)",
                        {id, c.operatorId,
                         "<p><b>Status</b>: AGENDADO &rarr; " + std::string(status == "CONFIRMED" ? "CONFIRMADO" : "CANCELADO") + "</p>",
                         localStamp(monday - day + n * 60000)});
        }
    }
}

} // namespace

// Expects empty tables: the users' e-mails are unique, so a second run over existing data fails,
// and the transaction keeps that run from leaving anything behind.
void seedDemo(Db &db)
{
    Transaction tx(db);
    for (const StateSeed &s : states()) {
        const std::int64_t state = insert(db, "INSERT INTO states (short_name, full_name, ibge_code) VALUES (?, ?, ?)",
                                          {std::string(s.uf), std::string(s.name), std::int64_t{s.code}});
        db.exec("INSERT INTO cities (state_id, name, ibge_code) VALUES (?, ?, ?)",
                {state, std::string(s.capital), std::int64_t{s.capitalCode}});
        for (const char *city : s.others)
            db.exec("INSERT INTO cities (state_id, name) VALUES (?, ?)", {state, std::string(city)});
    }
    // These two match by name alone, which works because each name occurs once in the list above.
    // They must follow the loop that inserts the cities.
    db.exec("UPDATE cities SET ibge_code = 3509502 WHERE name = 'Campinas'");
    db.exec("UPDATE cities SET ibge_code = 3303302 WHERE name = 'Niterói'");

    const std::int64_t sp = insert(
        db,
        "INSERT INTO companies (name, env_id, sat_sign_ac, federal_tax_id, state_tax_id, printer_model, state, city_id, "
        "csc_id, csc_token, nfe_activated, auto_issue, sat_activation_code, sat_model, primary_color, logo_url, full_address, "
        "street, street_number, district, zip, phone_number) VALUES ('Studio Brisqa Paulista', 2, "
        "'SGR-SAT SISTEMA DE GESTAO E RETAGUARDA DO SAT', '08.723.218/0001-86', '149.626.224.113', 'EPSON TM-T20', 'SP', ?, "
        "NULL, NULL, 0, 1, '12345678', 'EMULADOR', '#6A1B9A', '/images/logos/studio-paulista.png', "
        "'Avenida Paulista, 1000 - Bela Vista, São Paulo - SP', 'Avenida Paulista', '1000', 'Bela Vista', '01310100', "
        "'(11) 3000-1000')",
        {cityId(db, "SP", "São Paulo")});
    // Set up the other way round from the first company: here the csc columns are filled,
    // nfe_activated is 1 and the sat columns are NULL.
    const std::int64_t rj = insert(
        db,
        "INSERT INTO companies (name, env_id, sat_sign_ac, federal_tax_id, state_tax_id, printer_model, state, city_id, "
        "csc_id, csc_token, nfe_activated, auto_issue, sat_activation_code, sat_model, primary_color, logo_url, full_address, "
        "street, street_number, district, zip, phone_number) VALUES ('Brisqa Copacabana', 2, NULL, ?, '86.123.456', "
        "'EPSON TM-T20', 'RJ', ?, 1, 'A3F9C2D7E1B84B6F9D2C5E8A7B1F3D60', 1, 0, NULL, NULL, '#00695C', "
        "'/images/logos/copacabana.png', 'Avenida Atlântica, 1702 - Copacabana, Rio de Janeiro - RJ', 'Avenida Atlântica', "
        "'1702', 'Copacabana', '22021001', '(21) 3000-2000')",
        {withCnpjDigits("334455660001"), cityId(db, "RJ", "Rio de Janeiro")});

    // The username is the part of the e-mail before the @. Someone who cannot sign in gets "!"
    // where the password hash would be, as the column allows no NULL.
    auto user = [&](const char *name, const char *abbr, const std::string &email, const char *profile, bool avatar,
                    bool canSignIn) {
        const std::string local = email.substr(0, email.find('@'));
        return insert(db,
                      "INSERT INTO users (name, abbr_name, email, username, password_hash, avatar_url, profile) "
                      "VALUES (?, ?, ?, ?, ?, ?, ?)",
                      {std::string(name), std::string(abbr), email, local,
                       canSignIn ? hashPassword(kDemoPassword) : std::string("!"),
                       avatar ? SqlValue("/images/avatars/" + slug(name) + ".png") : SqlValue(nullptr), std::string(profile)});
    };
    const std::int64_t ana = user("Ana Souza", "Ana", kDemoEmailTwoCompanies, "OPERATOR", true, true);
    const std::int64_t bruno = user("Bruno Lima", "Bruno", kDemoEmailOneCompany, "OPERATOR", false, true);
    const std::vector<std::int64_t> spPros = {
        user("Carla Mendes", "Carla", "carla@brisqa.test", "PROFESSIONAL", true, false),
        user("Diego Rocha", "Diego", "diego@brisqa.test", "PROFESSIONAL", true, false),
        user("Elisa Prado", "Elisa", "elisa@brisqa.test", "PROFESSIONAL", false, false),
        user("Fábio Nunes", "Fábio", "fabio@brisqa.test", "PROFESSIONAL", false, false),
    };
    const std::vector<std::int64_t> rjPros = {
        user("Gabriela Torres", "Gabi", "gabriela@brisqa.test", "PROFESSIONAL", true, false),
        user("Hugo Martins", "Hugo", "hugo@brisqa.test", "PROFESSIONAL", false, false),
        user("Isabela Duarte", "Isa", "isabela@brisqa.test", "PROFESSIONAL", true, false),
    };
    auto member = [&](std::int64_t u, std::int64_t company, bool isDefault) {
        db.exec("INSERT INTO memberships (user_id, company_id, is_default) VALUES (?, ?, ?)",
                {u, company, std::int64_t{isDefault ? 1 : 0}});
    };
    // The first operator belongs to both companies, with the first as default, and the second
    // operator to one. The professionals get no default membership.
    member(ana, sp, true);
    member(ana, rj, false);
    member(bruno, rj, true);
    for (auto p : spPros)
        member(p, sp, false);
    for (auto p : rjPros)
        member(p, rj, false);

    // The flags carry no company, so both share these rows. The second text is the image's file
    // name, since some names contain spaces.
    const std::vector<std::pair<const char *, const char *>> flags = {
        {"Visa", "visa"}, {"Mastercard", "mastercard"}, {"Elo", "elo"}, {"American Express", "american-express"},
        {"Hipercard", "hipercard"}, {"Diners Club", "diners-club"}, {"Cabal", "cabal"}, {"Sorocred", "sorocred"},
        {"Banescard", "banescard"}};
    for (const auto &[name, file] : flags)
        db.exec("INSERT INTO card_flags (name, image_url) VALUES (?, ?)",
                {std::string(name), "/images/flags/" + std::string(file) + ".png"});

    CompanyCatalogue spc, rjc;
    spc.company = sp;
    spc.operatorId = ana;
    spc.professionals = spPros;
    rjc.company = rj;
    rjc.operatorId = bruno;
    rjc.professionals = rjPros;
    seedCatalogue(db, spc, 1);
    seedCatalogue(db, rjc, 2);
    // Companies and categories need each other's ids: the company row had to come first, so its
    // category columns are filled only now. The account number is derived from the id, 11 for
    // company 1.
    for (auto *c : {&spc, &rjc})
        db.exec("UPDATE companies SET pickup_category_id = ?, complement_category_id = ?, default_account_id = ? WHERE id = ?",
                {c->pickup, c->complement, c->company * 10 + 1, c->company});
    seedCustomers(db, spc, "SP", "São Paulo", 123456000);
    seedCustomers(db, rjc, "RJ", "Rio de Janeiro", 234567000);
    seedPastDays(db, spc);
    seedPastDays(db, rjc);
    // Comes after seedCustomers because the customers are picked with a remainder by their count,
    // which must not be zero.
    seedAppointments(db, spc);
    seedAppointments(db, rjc);
    tx.commit();
}

} // namespace brisqa::sandbox
