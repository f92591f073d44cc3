/*
 * Supplies the runtime instances for handles, open modes and buffering modes: type constructors
 * for reflection, equality and showing of handles, and the static constants that the header's
 * constructor functions return. Each IOMode value is one of four shared nullary objects picked
 * from a table by tag.
 */
#include "VUX/Internal/HandleTypes.h"

#include "VUX/Classes.h"
#include "VUX/Internal/List.h"
#include "VUX/Internal/Show.h"

namespace vux::VUX::Internal::HandleTypes {

using namespace VUX::Types;
using VUX::Record::fn;

VUX_DEFINE_MODULE(trModule, VUX_PACKAGE_ID, "VUX.Internal.HandleTypes");
VUX_DEFINE_TYCON(tcHandle, trModule, "Handle", 0, kindType);
VUX_DEFINE_TYCON(tcIOMode, trModule, "IOMode", 0, kindType);
VUX_DEFINE_TYCON(tcBufferMode, trModule, "BufferMode", 0, kindType);

bool eqHandle(const Value& a, const Value& b) {
    // Handles are compared by which write cell they hold, not by their paths, so two handles with
    // the same name are unequal. A DuplexHandle equals another handle only if both hold that write
    // cell.
    return rts::same(handleWriteCell(forceHandle(a)), handleWriteCell(forceHandle(b)));
}

namespace {
Value eqHandleOp(const Value& a, const Value& b) { return fromBool(eqHandle(a, b)); }
}  // namespace

// The /= slot uses the class default and is given this record, so that default can call back into
// eqHandleOp.
constinit const Record::Static<Classes::C_Eq_class> inst_Eq_Handle_closure{
    fn<&eqHandleOp>, fn<&Classes::default_op_slash_eq, &inst_Eq_Handle_closure>};

// The precedence is ignored, so no parentheses ever appear; a handle named notes.txt shows as
// {handle: notes.txt}.
Value showsHandle(int64_t, const Value& h, Value s) {
    Value rest = Show::showText("}", std::move(s));
    return Show::showText("{handle: ", List::op_plus_plus(handlePath(forceHandle(h)), std::move(rest)));
}
constinit const Record::Static<Show::C_Show_class> inst_Show_Handle_closure{
    fn<&Show::showsPrecWith<&showsHandle>>, fn<&Show::default_show, &inst_Show_Handle_closure>,
    fn<&Show::default_showList, &inst_Show_Handle_closure>};

namespace {
// The tags 0 to 3 here, the order of this table and the names in showsIOMode all follow
// ReadMode_tag to ReadWriteMode_tag, so the three orders must stay in step.
constinit const rts::StaticNullary modes[4] = {rts::StaticNullary{0}, rts::StaticNullary{1},
                                               rts::StaticNullary{2}, rts::StaticNullary{3}};
Value showsIOMode(int64_t, const Value& m, Value s) {
    static constexpr const char* names[4] = {"ReadMode", "WriteMode", "AppendMode", "ReadWriteMode"};
    // The tag found by forcing m as an IOMode indexes the names; tag 2 gives AppendMode.
    return Show::showText(names[rts::force_tag(IOMode_type, m)], std::move(s));
}
}  // namespace

constinit rts::Object* const IOMode_closure_tbl[4] = {modes[0].object(), modes[1].object(), modes[2].object(),
                                                      modes[3].object()};
constinit const Record::Static<Show::C_Show_class> inst_Show_IOMode_closure{
    fn<&Show::showsPrecWith<&showsIOMode>>, fn<&Show::default_show, &inst_Show_IOMode_closure>,
    fn<&Show::default_showList, &inst_Show_IOMode_closure>};

// Only the two constructors without fields get static objects; BlockBuffering carries a Maybe size
// and is built by rts::con on each call.
constinit const rts::StaticNullary NoBuffering_closure{NoBuffering_tag};
constinit const rts::StaticNullary LineBuffering_closure{LineBuffering_tag};

}  // namespace vux::VUX::Internal::HandleTypes
