#include "SecretShapes.h"

#include <stdexcept>

namespace vexelo::scan_test_support {

namespace {

constexpr std::string_view alnum = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

}  // namespace

std::string KeyMaker::of(std::string_view alphabet, int length) {
    std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
    std::string key;
    for (int k = 0; k < length; ++k) key += alphabet[pick(m_random)];
    return key;
}

std::string KeyMaker::base62(int length) {
    return of(alnum, length);
}

std::string KeyMaker::upperDigits(int length) {
    return of("ABCDEFGHIJKLMNOPQRSTUVWXYZ234567", length);
}

std::string KeyMaker::hex(int length) {
    return of("0123456789abcdef", length);
}

std::string KeyMaker::base64(int length) {
    return of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/", length) + "==";
}

std::string KeyMaker::base64url(int length) {
    return of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_", length);
}

std::string KeyMaker::password() {
    return of("ABCDEFGHJKLMNPQRSTUVWXYZ", 1) + of("abcdefghijkmnopqrstuvwxyz", 5) +
           of("0123456789", 3) + of("!@#%^&*", 1) + of("abcdefghijkmnopqrstuvwxyz", 3);
}

std::string KeyMaker::jwt() {
    return "eyJhbGciOiJIUzI1NiIsInR5cCI6IkpXVCJ9.eyJ" + base64url(40) + "." + base64url(43);
}

std::size_t KeyMaker::below(std::size_t n) {
    return std::uniform_int_distribution<std::size_t>(0, n - 1)(m_random);
}

SecretLine secretLine(std::string family, std::string line, const std::string& value,
                      const std::string& label) {
    const std::size_t labelAt = label.empty() ? 0 : line.find(label);
    const std::size_t valueAt = line.find(value, label.empty() ? 0 : labelAt + label.size());
    if (labelAt == std::string::npos || valueAt == std::string::npos)
        throw std::logic_error("the secret is not on its line: " + line);
    SecretLine secret;
    secret.family = std::move(family);
    secret.line = std::move(line);
    secret.valueBegin = valueAt;
    secret.valueEnd = valueAt + value.size();
    secret.labelBegin = labelAt;
    secret.labelEnd = label.empty() ? labelAt : labelAt + label.size();
    return secret;
}

std::vector<SecretLine> demoSecretLines(KeyMaker& keys) {
    std::vector<SecretLine> lines;
    const auto add = [&](std::string line, const std::string& value, const std::string& label) {
        lines.push_back(secretLine("demo", std::move(line), value, label));
    };
    std::string v = "sk_live_" + keys.base62(24);
    add("$ export PAYMENTS_SECRET_KEY=" + v, v, "PAYMENTS_SECRET_KEY");
    v = keys.base64url(34);
    add("$ curl -s -H \"Authorization: Bearer " + v + "\" https://api.acme.test/v1/charges", v,
        "Authorization");
    v = keys.of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789/+", 40);
    add("$ export AWS_SECRET_ACCESS_KEY=" + v, v, "AWS_SECRET_ACCESS_KEY");
    v = "AKIA" + keys.upperDigits(16);
    add("$ export AWS_ACCESS_KEY_ID=" + v, v, "AWS_ACCESS_KEY_ID");
    v = keys.password();
    add("$ mysql -u deploy -p" + v + " acme_production", v, "-p");
    // 190 characters: three rows of a terminal of 100 columns, as typed and as listed.
    v = keys.base62(190);
    add("$ export RELEASE_SIGNING_TOKEN=" + v, v, "RELEASE_SIGNING_TOKEN");
    add("RELEASE_SIGNING_TOKEN=" + v, v, "RELEASE_SIGNING_TOKEN");
    v = keys.of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789/+", 40);
    add("aws_secret_access_key = " + v, v, "aws_secret_access_key");
    v = "ghp_" + keys.base62(36);
    add("GITHUB_TOKEN=" + v, v, "GITHUB_TOKEN");
    v = keys.base62(32);
    add("  api_key: " + v, v, "api_key");
    v = "sk-proj-" + keys.base62(48);
    add("OPENAI_API_KEY = " + v, v, "OPENAI_API_KEY");
    v = keys.base62(24);
    add("API_KEY: " + v, v, "API_KEY");
    v = keys.base62(20);
    add("machine api.acme.test login deploy password " + v, v, "password");
    v = "dckr_pat_" + keys.base64url(27);
    add("$ docker login -u deploy -p " + v + " registry.acme.test", v, "-p");
    v = "ghp_" + keys.base62(36);
    add("token " + v + " expires in 30 days", v, "");
    v = "AKIA" + keys.upperDigits(16);
    add("Access key " + v + " is active", v, "");
    v = keys.password();
    add("DB_PASSWORD=" + v, v, "DB_PASSWORD");
    v = "npm_" + keys.base62(36);
    add("//registry.npmjs.org/:_authToken=" + v, v, "_authToken");
    v = "xoxb-" + std::to_string(1000000000 + keys.below(999999999)) + "-" +
        std::to_string(1000000000 + keys.below(999999999)) + "-" + keys.base62(24);
    add("SLACK_BOT_TOKEN=" + v, v, "SLACK_BOT_TOKEN");
    v = keys.password();
    add("$ PGPASSWORD='" + v + "' psql -h db.acme.test -U app acme", v, "PGPASSWORD");
    v = keys.base62(32);
    add("  \"client_secret\": \"" + v + "\",", v, "client_secret");
    v = keys.password();
    add("DATABASE_URL=postgres://app:" + v + "@db.acme.test:5432/acme", v, "");
    v = "sk_test_" + keys.base62(24);
    add("export STRIPE_SECRET_KEY=\"" + v + "\"", v, "STRIPE_SECRET_KEY");
    v = keys.password();
    add("password = \"" + v + "\"", v, "password");
    v = "github_pat_11" + keys.upperDigits(20) + "_" + keys.base62(59);
    add("GH_TOKEN=" + v, v, "GH_TOKEN");
    v = "glpat-" + keys.base64url(20);
    add("  CI_REGISTRY_TOKEN: " + v, v, "CI_REGISTRY_TOKEN");
    v = "hf_" + keys.base62(34);
    add("HF_TOKEN=" + v, v, "HF_TOKEN");
    v = keys.password();
    add("$ ./deploy.sh --password " + v + " --yes", v, "--password");
    v = keys.jwt();
    add(v, v, "");
    v = keys.hex(40);
    add("SENTRY_AUTH_TOKEN=" + v, v, "SENTRY_AUTH_TOKEN");
    return lines;
}

std::vector<SecretLine> madeSecretLines(KeyMaker& keys) {
    std::vector<SecretLine> lines;
    const char* names[] = {
        "OPENAI_API_KEY",    "STRIPE_SECRET_KEY",  "GITHUB_TOKEN",    "AWS_SECRET_ACCESS_KEY",
        "DATABASE_PASSWORD", "PGPASSWORD",         "api_key",         "apiKey",
        "client_secret",     "auth_token",         "SLACK_BOT_TOKEN", "DB_PASSWD",
        "ADMIN_PWD",         "GOOGLE_CREDENTIALS", "SECRET_KEY_BASE", "accessToken"};
    for (int round = 0; round < 12; ++round) {
        for (const char* name : names) {
            std::string value;
            switch (keys.below(5)) {
                case 0:
                    value = keys.base62(20 + static_cast<int>(keys.below(21)));
                    break;
                case 1:
                    value = keys.hex(keys.below(2) ? 32 : 40);
                    break;
                case 2:
                    value = keys.base64(30);
                    break;
                case 3:
                    value = keys.password();
                    break;
                default:
                    value = "sk-proj-" + keys.base62(32);
                    break;
            }
            const std::string n = name;
            const std::string forms[] = {
                "$ export " + n + "=" + value,
                n + "=" + value,
                n + ": " + value,
                "  \"" + n + "\": \"" + value + "\",",
                "const " + n + " = \"" + value + "\";",
                "  " + n + " = '" + value + "'",
            };
            lines.push_back(secretLine("labelled", forms[keys.below(6)], value, n));
        }
    }
    for (int round = 0; round < 12; ++round) {
        const std::string shapes[] = {
            "sk-proj-" + keys.base62(40),
            "sk-ant-api03-" + keys.base64url(60),
            "sk_live_" + keys.base62(24),
            "ghp_" + keys.base62(36),
            "xoxb-" + std::to_string(1000000000 + keys.below(999999999)) + "-" +
                std::to_string(1000000000 + keys.below(999999999)) + "-" + keys.base62(24),
            "AKIA" + keys.upperDigits(16),
            "AIza" + keys.base64url(35),
            "glpat-" + keys.base64url(20),
            "npm_" + keys.base62(36),
            "dckr_pat_" + keys.base64url(27),
            keys.jwt(),
        };
        for (const std::string& shape : shapes) {
            const std::string forms[] = {
                "$ curl -H \"Authorization: Bearer " + shape + "\" https://api.acme.test/v1/models",
                "token " + shape + " expires in 30 days",
                "$ gh auth login --with-token " + shape,
                "Using " + shape + " for CI",
            };
            lines.push_back(secretLine("shape", forms[keys.below(4)], shape));
        }
    }
    for (int round = 0; round < 40; ++round) {
        const std::string key =
            round % 2 ? keys.base62(20 + static_cast<int>(keys.below(30))) : keys.base64(40);
        lines.push_back(secretLine("alone", key, key));
    }
    return lines;
}

const std::vector<std::string> secretNeighbours = {
    "DB_USER=acme_app",
    "LOG_LEVEL=info",
    "EDITOR=vim",
    "HOME=/home/demo",
    "$ git status --short",
    " M src/payments/client.py",
    "commit 9fceb02d0ae598e95dc970b74767f19372d61af8",
    "$ cat .env",
};

}  // namespace vexelo::scan_test_support
