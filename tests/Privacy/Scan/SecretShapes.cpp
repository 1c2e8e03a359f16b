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

std::vector<SecretLine> plainSightSecretLines(KeyMaker& keys) {
    std::vector<SecretLine> lines;
    const auto add = [&](const char* family, std::string line, const std::string& value,
                         const std::string& label) {
        lines.push_back(secretLine(family, std::move(line), value, label));
    };
    constexpr std::string_view lower = "abcdefghijkmnopqrstuvwxyz";
    constexpr std::string_view digits = "0123456789";
    // Passwords people choose: a word and a digit, a word alone, a word with symbols and a year.
    const char* words[] = {"hunter",   "postgres", "letmein", "sunshine", "marigold", "dragonfly",
                           "bluebird", "correct",  "horse",   "battery",  "staple",   "lantern",
                           "orchard",  "velvet",   "compass", "harbour"};
    const auto word = [&] { return std::string(words[keys.below(std::size(words))]); };
    const auto shortPassword = [&] { return word() + keys.of(digits, 1); };
    const auto symbolPassword = [&] {
        return keys.of("ABCDEFGHJKLMNPQRSTUVWXYZ", 1) + keys.of(lower, 1) + "$$" +
               keys.of(lower, 1) + keys.of(digits, 1) + keys.of(lower, 2) + "20" +
               keys.of(digits, 2) + "!";
    };
    for (int round = 0; round < 3; ++round) {
        std::string v = keys.password();
        add("command", "$ PGPASSWORD=" + v + " psql -h db.acme.test -U app acme", v, "PGPASSWORD");
        v = shortPassword();
        add("command", "$ MYSQL_PWD=" + v + " mysql -u root acme", v, "MYSQL_PWD");
        v = keys.base62(32);
        add("command", "$ API_TOKEN=" + v + " node scripts/sync.js --since 2024-03-01", v,
            "API_TOKEN");
        v = keys.of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789/+", 40);
        add("command", "$ AWS_SECRET_ACCESS_KEY=" + v + " aws s3 ls s3://acme-backups", v,
            "AWS_SECRET_ACCESS_KEY");

        v = shortPassword();
        add("password", "DB_PASSWORD=" + v, v, "DB_PASSWORD");
        v = word();
        add("password", "POSTGRES_PASSWORD=" + v, v, "POSTGRES_PASSWORD");
        v = shortPassword();
        add("password", "$ mysql -u root -p" + v + " acme", v, "-p");
        v = symbolPassword();
        add("password", "DB_PASSWORD='" + v + "'", v, "DB_PASSWORD");
        v = word() + " " + word() + " " + word() + " " + word();
        add("password", "PASSWORD=\"" + v + "\"", v, "PASSWORD");
        v = keys.of(lower, 4) + keys.of(digits, 2);
        add("password", "SMTP_PASS=" + v, v, "SMTP_PASS");
        v = word();
        add("password", "  MYSQL_ROOT_PASSWORD: " + v, v, "MYSQL_ROOT_PASSWORD");
        v = keys.password();
        add("password", "$ sshpass -p " + v + " ssh deploy@bastion.acme.test", v, "-p");
        v = shortPassword();
        add("password", "$ redis-cli -h cache.acme.test -a " + v + " ping", v, "-a");
        v = symbolPassword();
        add("password", "$ docker login -u deploy -p " + v + " registry.acme.test", v, "-p");
        v = shortPassword();
        add("password", "$ ./deploy.sh --password=" + v + " --yes", v, "--password");

        v = keys.base62(32);
        add("cookie", "Cookie: session=" + v, v, "Cookie");
        v = keys.of("abcdefghijklmnopqrstuvwxyz0123456789", 32);
        add("cookie", "Set-Cookie: sessionid=" + v + "; Path=/; HttpOnly; Secure", v, "Set-Cookie");
        v = keys.base62(32);
        add("cookie", "$ curl -b \"session=" + v + "\" https://acme.test/account", v, "");
        v = keys.of("abcdefghijklmnopqrstuvwxyz0123456789", 26);
        add("cookie", "$ curl --cookie \"PHPSESSID=" + v + "\" https://shop.acme.test/cart", v, "");
        v = keys.base62(32);
        add("cookie", "cookie: theme=dark; csrftoken=" + v, v, "cookie");

        v = keys.base62(24);
        add("address",
            "https://hooks.slack.com/services/T" + keys.upperDigits(10) + "/B" +
                keys.upperDigits(10) + "/" + v,
            v, "");
        v = keys.base64url(68);
        add("address",
            "https://discord.com/api/webhooks/" +
                std::to_string(1000000000 + keys.below(999999999)) + keys.of(digits, 9) + "/" + v,
            v, "");
        v = keys.base62(32);
        add("address", "$ curl \"https://api.acme.test/v1/export?format=csv&token=" + v + "\"", v,
            "");
        v = keys.base62(40);
        add("address", "https://api.acme.test/v1/me?access_token=" + v, v, "");
        v = keys.base64url(40);
        add("address", "https://cdn.acme.test/r.csv?Expires=1710238078&Signature=" + v, v, "");
    }
    // Keys of services with published prefixes, alone on their line and in a sentence.
    const std::string prefixed[] = {
        "shpat_" + keys.hex(32),
        "shpss_" + keys.hex(32),
        "SG." + keys.base64url(22) + "." + keys.base64url(43),
        "whsec_" + keys.base62(32),
        "xapp-1-A0" + keys.upperDigits(9) + "-" + keys.of(digits, 13) + "-" + keys.hex(64),
        "glrt-" + keys.base64url(20),
        "gldt-" + keys.base64url(20),
        "r8_" + keys.base62(37),
        "gsk_" + keys.base62(52),
        "dop_v1_" + keys.hex(64),
        "rubygems_" + keys.hex(48),
        "pul-" + keys.hex(40),
        "hvs." + keys.base62(24),
        "lin_api_" + keys.base62(40),
        "GOCSPX-" + keys.base64url(28),
        "sbp_" + keys.hex(40),
        "dapi" + keys.hex(32),
        "PMAK-" + keys.hex(24) + "-" + keys.hex(34),
        "pplx-" + keys.base62(48),
        "AGE-SECRET-KEY-1" + keys.of("QPZRY9X8GF2TVDW0S3JN54KHCE6MUA7L", 58),
    };
    for (const std::string& key : prefixed) {
        add("prefix", key, key, "");
        add("prefix", "Using " + key + " for CI", key, "");
    }
    return lines;
}

const std::vector<std::string> identifierLines = {
    // git rev-parse HEAD, git rev-parse --short HEAD, a tree's object.
    "9fceb02d0ae598e95dc970b74767f19372d61af8",
    "e83c5616ab9f0d2e1c4b7a8f3d6e9c2b5a8f1d4e",
    "1a2b3c4",
    // uuidgen, a boot id, a machine id.
    "3f2a9c4e-8b1d-4e5f-9a7c-2d6b8e1f0a3c",
    "d1c8e0a4-6f3b-4b9e-8a2d-7c5f1e9b3a60",
    "7e4b1c9a-2d6f-48e3-b5a0-9c1f7d3e6b24",
    "4c1f8a2e9b7d3c6a0e5f1b8d2a7c4e9f",
    // docker images -q --no-trunc, docker ps --no-trunc -q.
    "sha256:3e8a1c7b9f0d4e2a6b5c8d1f7e3a9b0c2d4f6e8a1b3c5d7e9f0a2b4c6d8e0f1a",
    "sha256:b7d2e94c1a8f3b6d0e5c9a2f7b4d1e8c3a6f9b2d5e0c7a4f1b8d3e6c9a2f5b0d",
    "4f2d9e7c1b8a5f3d0e6c9b2a7f4d1e8c5b3a0f7d4e1c8b5a2f9d6e3c0b7a4f1d",
    // A key's id and fingerprint.
    "GPG_KEY_ID=3AA5C34371567BD2",
    "export GPG_KEY_ID=3AA5C34371567BD2",
    "3AA5C34371567BD2",
    "      42B317FD4BA89E7A3AA5C34371567BD2",
    "SIGNING_KEY_FINGERPRINT=42B317FD4BA89E7A3AA5C34371567BD2A1B2C3D4",
    "IMAGE_DIGEST=sha256:5c1e7a9b3d2f0e8c6a4b1d9f7e5c3a2b0d8f6e4c2a1b9d7f5e3c1a0b8d6f4e2c",
    // "-p" of programs whose "-p" is no password.
    "$ mkdir -p release2024q1",
    "$ docker compose -p shop2024 up -d",
    "$ cp -p config/defaults.toml release2024q1/",
    "$ patch -p1 -i fix-timeouts2024.diff",
    "$ docker compose -p acmestaging2 logs -f api",
    "$ psql -h localhost -p 5433 -U app acme_test",
    "$ npx -p typescript@5.4 tsc --version",
};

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
