// Every test of this program finds the pointer pictures in a resources folder of its own, set
// before the first test runs (the catalogue is built once per process).

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "Vexelo/Foundation/ApplicationResources.h"

namespace vexelo {
namespace compositor_test_resources {

class CursorResourcesEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        m_root = std::filesystem::temp_directory_path() /
                 ("vexelo-compositor-tests-" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_root / "Cursors");
        for (const auto& entry :
             std::filesystem::directory_iterator(VEXELO_CURSOR_PICTURES_SOURCE)) {
            std::filesystem::copy_file(entry.path(), m_root / "Cursors" / entry.path().filename(),
                                       std::filesystem::copy_options::overwrite_existing);
        }
        setApplicationResourcesDirectory(m_root);
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(m_root, ignored);
    }

private:
    std::filesystem::path m_root;
};

const auto* const cursorResourcesEnvironment =
    ::testing::AddGlobalTestEnvironment(new CursorResourcesEnvironment);

}  // namespace compositor_test_resources
}  // namespace vexelo
