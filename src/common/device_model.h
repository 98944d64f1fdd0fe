/*
 * The name a device is sold under, from the model identifier its backup records
 * ("iPhone15,4" is an iPhone 15). A backup's Info.plist names the model itself in most
 * cases; this is for the backups whose Info.plist leaves that out.
 */
#ifndef KELVANE_DEVICE_MODEL_H
#define KELVANE_DEVICE_MODEL_H

#include <wx/string.h>

class DeviceModel {
  public:
    DeviceModel() = delete;

    // The iPhone's name for its identifier; for an iPad or iPod touch the family's name
    // with the identifier after it ("iPad (iPad7,5)"); any other identifier as it is.
    static wxString NameOf(const wxString& productType);
};

#endif
