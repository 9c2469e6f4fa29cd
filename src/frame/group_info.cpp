/*
 * Holds a group's two strings; getters copy out of the stored string, and setters replace it
 * through the shared StoreCopy.
 */
#include "frame/group_info.h"

#include "frame/stored_string.h"

namespace mivora::frame {

HRESULT CNubisGroupInfo::get_ID(BSTR* bsID) { return id_.CopyTo(bsID); }
HRESULT CNubisGroupInfo::put_ID(BSTR bsID) { return StoreCopy(id_, bsID); }
HRESULT CNubisGroupInfo::get_Name(BSTR* bsName) { return name_.CopyTo(bsName); }
HRESULT CNubisGroupInfo::put_Name(BSTR bsName) { return StoreCopy(name_, bsName); }

}  // namespace mivora::frame
