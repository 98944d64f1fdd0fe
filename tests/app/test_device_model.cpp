// The model a backup without "Product Name" is listed under, from its identifier.

#include <gtest/gtest.h>

#include "common/device_model.h"

TEST(DeviceModel, IdentifiersReadAsTheNamesTheDevicesAreSoldUnder) {
    const struct {
        const char* identifier;
        const char* name;
    } cases[] = {
        {"iPhone15,4", "iPhone 15"},
        {"iPhone7,2", "iPhone 6"},
        {"iPhone14,6", "iPhone SE (3rd generation)"},
        {"iPad7,5", "iPad (iPad7,5)"},
        {"iPod9,1", "iPod touch (iPod9,1)"},
        {"iPhone99,9", "iPhone99,9"},
        {"iPadOS", "iPadOS"},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DeviceModel::NameOf(wxString::FromUTF8(c.identifier)).utf8_string(), c.name)
            << c.identifier;
    }
}
