// The methods of the three content hashes, one per argument type, in the order of their
// signature codes with the general method last. Every typed method gives what the general method
// gives for the same value (the value hash's union and intersection methods excepted: the general
// method refuses those kinds), so each hands its argument on as a universal handle.
#include <type_traits>

#include "fx/codebase_manager/compiled_method.hpp"
#include "qel_functions/hashing/merkle_hash.hpp"
#include "qel_functions/hashing/msd_hash.hpp"
#include "qel_functions/hashing/value_hash.hpp"

namespace qel::qel_functions::hashing {
namespace {

template <class H>
layout_types::Any0_ any_of(const H& h) {
    if constexpr (std::is_same_v<H, layout_types::Any0_>) return h;
    else if constexpr (requires { H::kVariant; }) return layout_types::Any0_::from(h);
    else return layout_types::to_any0(h);
}

layout_types::BytesShort_ msd_value(const layout_types::Any0_& x) { return *layout_types::BytesShort_::new_(msd_digest(x)); }

}  // namespace
}  // namespace qel::qel_functions::hashing

namespace qh = qel::qel_functions::hashing;
// ---- merkle_hash ----
QEL_COMPILED_METHOD(merkle_hash, a26fc8b4147b07622e10, 52b0d1c28ebc099dbadb, MerkleHash_, (MerkleHash_, x)) {
    return qh::merkle_hash(qh::any_of(x));
}
QEL_COMPILED_METHOD(merkle_hash, a26fc8b4147b07622e10, 0a92148f15ba8ee645c3, MerkleHash_, (Nil_, x)) {
    return qh::merkle_hash(qh::any_of(x));
}
QEL_COMPILED_METHOD(merkle_hash, a26fc8b4147b07622e10, 119f26ba0e8e5f6d7fcf, MerkleHash_, (Bool_, x)) {
    return qh::merkle_hash(qh::any_of(x));
}
QEL_COMPILED_METHOD(merkle_hash, a26fc8b4147b07622e10, 10ce5d8bda2eebd29a06, MerkleHash_, (Int_, x)) {
    return qh::merkle_hash(qh::any_of(x));
}
QEL_COMPILED_METHOD(merkle_hash, a26fc8b4147b07622e10, 6b61ad5e4a91c97e18cb, MerkleHash_, (Float_, x)) {
    return qh::merkle_hash(qh::any_of(x));
}
QEL_COMPILED_METHOD(merkle_hash, a26fc8b4147b07622e10, 8b5c6a7550a209cbb4e7, MerkleHash_, (String_, x)) {
    return qh::merkle_hash(qh::any_of(x));
}
QEL_COMPILED_METHOD(merkle_hash, a26fc8b4147b07622e10, 4e17e61520dc37fb0aed, MerkleHash_, (Bytes_, x)) {
    return qh::merkle_hash(qh::any_of(x));
}
QEL_COMPILED_METHOD(merkle_hash, a26fc8b4147b07622e10, 499d07e8e52c8cfb6853, MerkleHash_, (LayoutTypeHeader1Byte_, x)) {
    return qh::merkle_hash(qh::any_of(x));
}
QEL_COMPILED_METHOD(merkle_hash, a26fc8b4147b07622e10, 4b1cbdfd14d77ff04553, MerkleHash_, (LayoutTypeHeader2Byte_, x)) {
    return qh::merkle_hash(qh::any_of(x));
}
QEL_COMPILED_METHOD(merkle_hash, a26fc8b4147b07622e10, 215a9ffe87bbc6109ebb, MerkleHash_, (UnionType_, x)) {
    return qh::merkle_hash(qh::any_of(x));
}
QEL_COMPILED_METHOD(merkle_hash, a26fc8b4147b07622e10, 324db6763ede8d4a1244, MerkleHash_, (IntersectionType_, x)) {
    return qh::merkle_hash(qh::any_of(x));
}
QEL_COMPILED_METHOD(merkle_hash, a26fc8b4147b07622e10, d28468d17f1437c33b86, MerkleHash_, (EntityType_, x)) {
    return qh::merkle_hash(qh::any_of(x));
}
QEL_COMPILED_METHOD(merkle_hash, a26fc8b4147b07622e10, 9b0659f8532f4086d542, MerkleHash_, (RelationType_, x)) {
    return qh::merkle_hash(qh::any_of(x));
}
QEL_COMPILED_METHOD(merkle_hash, a26fc8b4147b07622e10, b6eeb40f7068e77b1fb8, MerkleHash_, (ErrorType_, x)) {
    return qh::merkle_hash(qh::any_of(x));
}
QEL_COMPILED_METHOD(merkle_hash, a26fc8b4147b07622e10, 9fbe38ee4cc5740b5608, MerkleHash_, (FXType_, x)) {
    return qh::merkle_hash(qh::any_of(x));
}
QEL_COMPILED_METHOD(merkle_hash, a26fc8b4147b07622e10, d024e8e340d09fdfcecf, MerkleHash_, (EntityUid_, x)) {
    return qh::merkle_hash(qh::any_of(x));
}
QEL_COMPILED_METHOD(merkle_hash, a26fc8b4147b07622e10, 37acccca40e535e85cfe, MerkleHash_, (EntityLocalName_, x)) {
    return qh::merkle_hash(qh::any_of(x));
}
QEL_COMPILED_METHOD(merkle_hash, a26fc8b4147b07622e10, 0c568af17094f60587e3, MerkleHash_, (EntityUnidentified_, x)) {
    return qh::merkle_hash(qh::any_of(x));
}
QEL_COMPILED_METHOD(merkle_hash, a26fc8b4147b07622e10, 3906ac77ff7cfe50ff63, MerkleHash_, (FXSymbolType_, x)) {
    return qh::merkle_hash(qh::any_of(x));
}
QEL_COMPILED_METHOD(merkle_hash, a26fc8b4147b07622e10, 668e8b57a1f6ab6581a5, MerkleHash_, (SignalReified_, x)) {
    return qh::merkle_hash(qh::any_of(x));
}
QEL_COMPILED_METHOD(merkle_hash, a26fc8b4147b07622e10, 5dce01a859d3bc308aa3, MerkleHash_, (ArrayDatabase_, x)) {
    return qh::merkle_hash(qh::any_of(x));
}
QEL_COMPILED_METHOD(merkle_hash, a26fc8b4147b07622e10, 434a6111c5f74804d582, MerkleHash_, (DictDatabase_, x)) {
    return qh::merkle_hash(qh::any_of(x));
}
QEL_COMPILED_METHOD(merkle_hash, a26fc8b4147b07622e10, 1d7044a333e93c0af0ad, MerkleHash_, (GraphDatabase_, x)) {
    return qh::merkle_hash(qh::any_of(x));
}
QEL_COMPILED_METHOD(merkle_hash, a26fc8b4147b07622e10, 5fb045c766f075af9ac9, MerkleHash_, (TabularDatabase_, x)) {
    return qh::merkle_hash(qh::any_of(x));
}
QEL_COMPILED_METHOD(merkle_hash, a26fc8b4147b07622e10, ff1c61ada927c5105f48, MerkleHash_, (RODezivDatabase_, x)) {
    return qh::merkle_hash(qh::any_of(x));
}
QEL_COMPILED_METHOD(merkle_hash, a26fc8b4147b07622e10, 0a63ced96b52253ea8e5, MerkleHash_, (FXInstance_, x)) {
    return qh::merkle_hash(qh::any_of(x));
}
QEL_COMPILED_METHOD(merkle_hash, a26fc8b4147b07622e10, 11f47ac23fdbf55838a3, MerkleHash_, (CollectingOp_, x)) {
    return qh::merkle_hash(qh::any_of(x));
}
QEL_COMPILED_METHOD(merkle_hash, a26fc8b4147b07622e10, fdf64a75c91787b595dc, MerkleHash_, (LazyValue_, x)) {
    return qh::merkle_hash(qh::any_of(x));
}
QEL_COMPILED_METHOD(merkle_hash, a26fc8b4147b07622e10, 60408b05ddabe6a4a134, MerkleHash_, (QelOpEmptyUID_, x)) {
    return qh::merkle_hash(qh::any_of(x));
}
QEL_COMPILED_METHOD(merkle_hash, a26fc8b4147b07622e10, 21b9030f05135ea4af9b, MerkleHash_, (QelOpChain_, x)) {
    return qh::merkle_hash(qh::any_of(x));
}
QEL_COMPILED_METHOD(merkle_hash, a26fc8b4147b07622e10, f1de559f060a2309195a, MerkleHash_, (CustomWrappedTypeType_, x)) {
    return qh::merkle_hash(qh::any_of(x));
}
QEL_COMPILED_METHOD(merkle_hash, a26fc8b4147b07622e10, e2eb26c1fe526b10f8f1, MerkleHash_, (TupleType_, x)) {
    return qh::merkle_hash(qh::any_of(x));
}
QEL_COMPILED_METHOD(merkle_hash, a26fc8b4147b07622e10, 3b372f0f4302948d7379, MerkleHash_, (FType_, x)) {
    return qh::merkle_hash(qh::any_of(x));
}
QEL_COMPILED_METHOD(merkle_hash, a26fc8b4147b07622e10, 133e2292adc3ee49fc7e, MerkleHash_, (OptionType_, x)) {
    return qh::merkle_hash(qh::any_of(x));
}
QEL_COMPILED_METHOD(merkle_hash, a26fc8b4147b07622e10, 53983fbd58e8d8b4afee, MerkleHash_, (ResultType_, x)) {
    return qh::merkle_hash(qh::any_of(x));
}
QEL_COMPILED_METHOD(merkle_hash, a26fc8b4147b07622e10, 1cb9ab47d747a11455b4, MerkleHash_, (EachLineStartsWith_, x)) {
    return qh::merkle_hash(qh::any_of(x));
}
QEL_COMPILED_METHOD(merkle_hash, a26fc8b4147b07622e10, 5207970c69cc71973651, MerkleHash_, (BoundedBy_, x)) {
    return qh::merkle_hash(qh::any_of(x));
}
QEL_COMPILED_METHOD(merkle_hash, a26fc8b4147b07622e10, 90cb474c58163257cc05, MerkleHash_, (Array_, x)) {
    return qh::merkle_hash(qh::any_of(x));
}
QEL_COMPILED_METHOD(merkle_hash, a26fc8b4147b07622e10, f41e6719d9815ff200bf, MerkleHash_, (Set_, x)) {
    return qh::merkle_hash(qh::any_of(x));
}
QEL_COMPILED_METHOD(merkle_hash, a26fc8b4147b07622e10, 5c6ed4ddb1c3671cabef, MerkleHash_, (Dict_, x)) {
    return qh::merkle_hash(qh::any_of(x));
}
QEL_COMPILED_METHOD(merkle_hash, a26fc8b4147b07622e10, 594bacd8a17da28cf4d1, MerkleHash_, (ErrorWithoutUID_, x)) {
    return qh::merkle_hash(qh::any_of(x));
}
QEL_COMPILED_METHOD(merkle_hash, a26fc8b4147b07622e10, fe15b686bb78ed0edd92, MerkleHash_, (PDF_, x)) {
    return qh::merkle_hash(qh::any_of(x));
}
QEL_COMPILED_METHOD(merkle_hash, a26fc8b4147b07622e10, 0f116141c872cfb27c0e, MerkleHash_, (SvgImage_, x)) {
    return qh::merkle_hash(qh::any_of(x));
}
QEL_COMPILED_METHOD(merkle_hash, a26fc8b4147b07622e10, 7f16ce9ad4fd83e47f65, MerkleHash_, (JpgImage_, x)) {
    return qh::merkle_hash(qh::any_of(x));
}
QEL_COMPILED_METHOD(merkle_hash, a26fc8b4147b07622e10, 3e38216d9513f78784fb, MerkleHash_, (PngImage_, x)) {
    return qh::merkle_hash(qh::any_of(x));
}
QEL_COMPILED_METHOD(merkle_hash, a26fc8b4147b07622e10, 1ba9ec9f15fc601aa66f, MerkleHash_, (WebpImage_, x)) {
    return qh::merkle_hash(qh::any_of(x));
}
QEL_COMPILED_METHOD(merkle_hash, a26fc8b4147b07622e10, 1be02c77dfb5d3e7920c, MerkleHash_, (GifImage_, x)) {
    return qh::merkle_hash(qh::any_of(x));
}
QEL_COMPILED_METHOD(merkle_hash, a26fc8b4147b07622e10, d07ed614999c6840e9db, MerkleHash_, (MermaidDiagram_, x)) {
    return qh::merkle_hash(qh::any_of(x));
}
QEL_COMPILED_METHOD(merkle_hash, a26fc8b4147b07622e10, ba0989b2ea0b329cb4a9, MerkleHash_, (ExcalidrawImage_, x)) {
    return qh::merkle_hash(qh::any_of(x));
}
QEL_COMPILED_METHOD(merkle_hash, a26fc8b4147b07622e10, b309062d1d51d2a696cc, MerkleHash_, (WavSound_, x)) {
    return qh::merkle_hash(qh::any_of(x));
}
QEL_COMPILED_METHOD(merkle_hash, a26fc8b4147b07622e10, ea5a6d4116aecdc660a5, MerkleHash_, (Mp3Sound_, x)) {
    return qh::merkle_hash(qh::any_of(x));
}
QEL_COMPILED_METHOD(merkle_hash, a26fc8b4147b07622e10, 73f9c6d6399c441957d6, MerkleHash_, (M4aSound_, x)) {
    return qh::merkle_hash(qh::any_of(x));
}
QEL_COMPILED_METHOD(merkle_hash, a26fc8b4147b07622e10, 69702cce4783bed2958a, MerkleHash_, (FlacSound_, x)) {
    return qh::merkle_hash(qh::any_of(x));
}
QEL_COMPILED_METHOD(merkle_hash, a26fc8b4147b07622e10, 9d86abea93267c302110, MerkleHash_, (MpegVideo_, x)) {
    return qh::merkle_hash(qh::any_of(x));
}
QEL_COMPILED_METHOD(merkle_hash, a26fc8b4147b07622e10, 51005126f4856c4c65b8, MerkleHash_, (AviVideo_, x)) {
    return qh::merkle_hash(qh::any_of(x));
}
QEL_COMPILED_METHOD(merkle_hash, a26fc8b4147b07622e10, cda26658dc609c5fbbf9, MerkleHash_, (EntityUnidentifiedFields_, x)) {
    return qh::merkle_hash(qh::any_of(x));
}
QEL_COMPILED_METHOD(merkle_hash, a26fc8b4147b07622e10, ae6aa618fc327b0e7de9, MerkleHash_, (EntitySnapshot_, x)) {
    return qh::merkle_hash(qh::any_of(x));
}
QEL_COMPILED_METHOD(merkle_hash, a26fc8b4147b07622e10, 05026cc997bffad55791, MerkleHash_, (EntitySnapshotFields_, x)) {
    return qh::merkle_hash(qh::any_of(x));
}
QEL_COMPILED_METHOD(merkle_hash, a26fc8b4147b07622e10, 2c4951a74005ee9be7b5, MerkleHash_, (EntitySnapshotPartialFields_, x)) {
    return qh::merkle_hash(qh::any_of(x));
}
QEL_COMPILED_METHOD(merkle_hash, a26fc8b4147b07622e10, b62ff937b241fe90d67b, MerkleHash_, (EntityLocalNameFields_, x)) {
    return qh::merkle_hash(qh::any_of(x));
}
QEL_COMPILED_METHOD(merkle_hash, a26fc8b4147b07622e10, 9c36f2dbce96e1fa8da6, MerkleHash_, (EntityUidFields_, x)) {
    return qh::merkle_hash(qh::any_of(x));
}
QEL_COMPILED_METHOD(merkle_hash, a26fc8b4147b07622e10, 7dff6f8476afbb76c0c1, MerkleHash_, (RefinedEntityType_, x)) {
    return qh::merkle_hash(qh::any_of(x));
}
QEL_COMPILED_METHOD(merkle_hash, a26fc8b4147b07622e10, b8acbaf771c70f8018a8, MerkleHash_, (RefinedFXType_, x)) {
    return qh::merkle_hash(qh::any_of(x));
}
QEL_COMPILED_METHOD(merkle_hash, a26fc8b4147b07622e10, 47d47869d0449a43484f, MerkleHash_, (QelOp_, x)) {
    return qh::merkle_hash(qh::any_of(x));
}
QEL_COMPILED_METHOD(merkle_hash, a26fc8b4147b07622e10, d35c5575cbff70ff0aba, MerkleHash_, (SymbolicExpression_, x)) {
    return qh::merkle_hash(qh::any_of(x));
}
QEL_COMPILED_METHOD(merkle_hash, a26fc8b4147b07622e10, 7b187b83a3ee3cc12727, MerkleHash_, (ZExpression_, x)) {
    return qh::merkle_hash(qh::any_of(x));
}
QEL_COMPILED_METHOD(merkle_hash, a26fc8b4147b07622e10, 8a7fb9a5652d61625285, MerkleHash_, (RelationTripleType_, x)) {
    return qh::merkle_hash(qh::any_of(x));
}
QEL_COMPILED_METHOD(merkle_hash, a26fc8b4147b07622e10, 3bc299b40254e3ec3946, MerkleHash_, (PlusRelationTripleType_, x)) {
    return qh::merkle_hash(qh::any_of(x));
}
QEL_COMPILED_METHOD(merkle_hash, a26fc8b4147b07622e10, 13b0827b15a912745234, MerkleHash_, (MinusRelationTripleType_, x)) {
    return qh::merkle_hash(qh::any_of(x));
}
QEL_COMPILED_METHOD(merkle_hash, a26fc8b4147b07622e10, 617df5f0649b96f79373, MerkleHash_, (OneOf_, x)) {
    return qh::merkle_hash(qh::any_of(x));
}
QEL_COMPILED_METHOD(merkle_hash, a26fc8b4147b07622e10, 0b6e014e5de0f239a9f7, MerkleHash_, (ComplementType_, x)) {
    return qh::merkle_hash(qh::any_of(x));
}
QEL_COMPILED_METHOD(merkle_hash, a26fc8b4147b07622e10, 0d71cc04f7516ee96036, MerkleHash_, (RefinedOption_, x)) {
    return qh::merkle_hash(qh::any_of(x));
}
QEL_COMPILED_METHOD(merkle_hash, a26fc8b4147b07622e10, da8e34425be454270a3e, MerkleHash_, (EmbeddedList_, x)) {
    return qh::merkle_hash(qh::any_of(x));
}
QEL_COMPILED_METHOD(merkle_hash, a26fc8b4147b07622e10, b62d34730f912b9ff151, MerkleHash_, (FindFirst_, x)) {
    return qh::merkle_hash(qh::any_of(x));
}
QEL_COMPILED_METHOD(merkle_hash, a26fc8b4147b07622e10, 9ba70f3de5e298f43369, MerkleHash_, (RefinedSet_, x)) {
    return qh::merkle_hash(qh::any_of(x));
}
QEL_COMPILED_METHOD(merkle_hash, a26fc8b4147b07622e10, 17433be5de3d5bd86c5b, MerkleHash_, (RefinedResult_, x)) {
    return qh::merkle_hash(qh::any_of(x));
}
QEL_COMPILED_METHOD(merkle_hash, a26fc8b4147b07622e10, e48488fa42d83b11b37c, MerkleHash_, (RefinedArray_, x)) {
    return qh::merkle_hash(qh::any_of(x));
}
QEL_COMPILED_METHOD(merkle_hash, a26fc8b4147b07622e10, 8d8022955f75ffc8d25e, MerkleHash_, (Masked_, x)) {
    return qh::merkle_hash(qh::any_of(x));
}
QEL_COMPILED_METHOD(merkle_hash, a26fc8b4147b07622e10, fbe0a8a39074f7e405db, MerkleHash_, (Repeated_, x)) {
    return qh::merkle_hash(qh::any_of(x));
}
QEL_COMPILED_METHOD(merkle_hash, a26fc8b4147b07622e10, 649d21b404d0e1b40ef6, MerkleHash_, (RefinedDictA_, x)) {
    return qh::merkle_hash(qh::any_of(x));
}
QEL_COMPILED_METHOD(merkle_hash, a26fc8b4147b07622e10, 852bb6e4c483d811ccb3, MerkleHash_, (RefinedTuple_, x)) {
    return qh::merkle_hash(qh::any_of(x));
}
QEL_COMPILED_METHOD(merkle_hash, a26fc8b4147b07622e10, 99fecba315d3545bde85, MerkleHash_, (Sequence_, x)) {
    return qh::merkle_hash(qh::any_of(x));
}
QEL_COMPILED_METHOD(merkle_hash, a26fc8b4147b07622e10, 9eb7d20a9626756131d6, MerkleHash_, (Subsequence_, x)) {
    return qh::merkle_hash(qh::any_of(x));
}
QEL_COMPILED_METHOD(merkle_hash, a26fc8b4147b07622e10, 3a68afabdd1d66695ef2, MerkleHash_, (AnnotatedType_, x)) {
    return qh::merkle_hash(qh::any_of(x));
}
QEL_COMPILED_METHOD(merkle_hash, a26fc8b4147b07622e10, 05af17632934fe8839cf, MerkleHash_, (RefinedGraphType_, x)) {
    return qh::merkle_hash(qh::any_of(x));
}
QEL_COMPILED_METHOD(merkle_hash, a26fc8b4147b07622e10, 34560f7f85b884ec148b, MerkleHash_, (RefinedDictB_, x)) {
    return qh::merkle_hash(qh::any_of(x));
}
QEL_COMPILED_METHOD(merkle_hash, a26fc8b4147b07622e10, 137a7a0026c76db15fa7, MerkleHash_, (RefinedErrorType_, x)) {
    return qh::merkle_hash(qh::any_of(x));
}
QEL_COMPILED_METHOD(merkle_hash, a26fc8b4147b07622e10, b1ca619c2e8f4312c783, MerkleHash_, (Type_, x)) {
    return qh::merkle_hash(qh::any_of(x));
}
QEL_COMPILED_METHOD(merkle_hash, a26fc8b4147b07622e10, c22168d43333106f5b82, MerkleHash_, (StreamNamed_, x)) {
    return qh::merkle_hash(qh::any_of(x));
}
QEL_COMPILED_METHOD(merkle_hash, a26fc8b4147b07622e10, c7bdc8d94ae460db3f0d, MerkleHash_, (StreamDerived_, x)) {
    return qh::merkle_hash(qh::any_of(x));
}
QEL_COMPILED_METHOD(merkle_hash, a26fc8b4147b07622e10, c35a722be34b3947510b, MerkleHash_, (SubscribingOp_, x)) {
    return qh::merkle_hash(qh::any_of(x));
}
QEL_COMPILED_METHOD(merkle_hash, a26fc8b4147b07622e10, 638d8a0e6e12fb442815, MerkleHash_, (Query_, x)) {
    return qh::merkle_hash(qh::any_of(x));
}
QEL_COMPILED_METHOD(merkle_hash, a26fc8b4147b07622e10, 4500abb5ac75b6e39af6, MerkleHash_, (PySlice_, x)) {
    return qh::merkle_hash(qh::any_of(x));
}
QEL_COMPILED_METHOD(merkle_hash, a26fc8b4147b07622e10, 88d311824097455b264c, MerkleHash_, (Decimal_, x)) {
    return qh::merkle_hash(qh::any_of(x));
}
QEL_COMPILED_METHOD(merkle_hash, a26fc8b4147b07622e10, e6e4edcfb099d14df974, MerkleHash_, (ComplexFloat64_, x)) {
    return qh::merkle_hash(qh::any_of(x));
}
QEL_COMPILED_METHOD(merkle_hash, a26fc8b4147b07622e10, ff7b4b82400179132e7f, MerkleHash_, (Date_, x)) {
    return qh::merkle_hash(qh::any_of(x));
}
QEL_COMPILED_METHOD(merkle_hash, a26fc8b4147b07622e10, 1e5db0d97cd47b73e814, MerkleHash_, (Time_, x)) {
    return qh::merkle_hash(qh::any_of(x));
}
QEL_COMPILED_METHOD(merkle_hash, a26fc8b4147b07622e10, 6ae18120723a4f7e2d05, MerkleHash_, (CivilTime_, x)) {
    return qh::merkle_hash(qh::any_of(x));
}
QEL_COMPILED_METHOD(merkle_hash, a26fc8b4147b07622e10, 4ad7377defffb2b4296f, MerkleHash_, (QelValueHash_, x)) {
    return qh::merkle_hash(qh::any_of(x));
}
QEL_COMPILED_METHOD(merkle_hash, a26fc8b4147b07622e10, 4d3d0a5c2e866fafc21b, MerkleHash_, (Annotation_, x)) {
    return qh::merkle_hash(qh::any_of(x));
}
QEL_COMPILED_METHOD(merkle_hash, a26fc8b4147b07622e10, 1a510b502b3f78b3f9df, MerkleHash_, (Any0_, x)) {
    return qh::merkle_hash(qh::any_of(x));
}

// ---- value_hash ----
QEL_COMPILED_METHOD(value_hash, 34b8157c414260702759, 9f26f2173abed8e70a7d, QelValueHash_, (Nil_, x)) {
    return qh::value_hash(qh::any_of(x));
}
QEL_COMPILED_METHOD(value_hash, 34b8157c414260702759, 45f6084304499ce02b0b, QelValueHash_, (Bool_, x)) {
    return qh::value_hash(qh::any_of(x));
}
QEL_COMPILED_METHOD(value_hash, 34b8157c414260702759, f63475839599ca8d6402, QelValueHash_, (Int_, x)) {
    return qh::value_hash(qh::any_of(x));
}
QEL_COMPILED_METHOD(value_hash, 34b8157c414260702759, 0979f5be5d3b2f93f547, QelValueHash_, (Float_, x)) {
    return qh::value_hash(qh::any_of(x));
}
QEL_COMPILED_METHOD(value_hash, 34b8157c414260702759, f481a7df436415e84b65, QelValueHash_, (Entity_, x)) {
    return qh::value_hash(qh::any_of(x));
}
QEL_COMPILED_METHOD(value_hash, 34b8157c414260702759, c6baadd67d6e061dbb4c, QelValueHash_, (FXInstance_, x)) {
    return qh::value_hash(qh::any_of(x));
}
QEL_COMPILED_METHOD(value_hash, 34b8157c414260702759, d2c644a633c8b03dcc67, QelValueHash_, (Error_, x)) {
    return qh::value_hash(qh::any_of(x));
}
QEL_COMPILED_METHOD(value_hash, 34b8157c414260702759, 42e4a2ef8b65c4ea517d, QelValueHash_, (String_, x)) {
    return qh::value_hash(qh::any_of(x));
}
QEL_COMPILED_METHOD(value_hash, 34b8157c414260702759, deb2dd9f9e735b1b676c, QelValueHash_, (Bytes_, x)) {
    return qh::value_hash(qh::any_of(x));
}
QEL_COMPILED_METHOD(value_hash, 34b8157c414260702759, 4e9a94bf4dd4e0c9ad70, QelValueHash_, (Array_, x)) {
    return qh::value_hash(qh::any_of(x));
}
QEL_COMPILED_METHOD(value_hash, 34b8157c414260702759, 3d69497ac4222fa9fd97, QelValueHash_, (Set_, x)) {
    return qh::value_hash(qh::any_of(x));
}
QEL_COMPILED_METHOD(value_hash, 34b8157c414260702759, 498fdab01c780274204c, QelValueHash_, (Dict_, x)) {
    return qh::value_hash(qh::any_of(x));
}
QEL_COMPILED_METHOD(value_hash, 34b8157c414260702759, 797dc749208b8683cde1, QelValueHash_, (Graph_, x)) {
    return qh::value_hash(qh::any_of(x));
}
QEL_COMPILED_METHOD(value_hash, 34b8157c414260702759, ed6be080bd32d433cd22, QelValueHash_, (UnionType_, x)) {
    return qh::value_hash_of_type_members(x.to_bytes());
}
QEL_COMPILED_METHOD(value_hash, 34b8157c414260702759, 0791c28516779d41513a, QelValueHash_, (IntersectionType_, x)) {
    return qh::value_hash_of_type_members(x.to_bytes());
}
QEL_COMPILED_METHOD(value_hash, 34b8157c414260702759, 75228065b241d74775b1, QelValueHash_, (SymbolicExpression_, x)) {
    return qh::value_hash(qh::any_of(x));
}
QEL_COMPILED_METHOD(value_hash, 34b8157c414260702759, 81036ea1a091dd3b08b3, QelValueHash_, (LazyValue_, x)) {
    return qh::value_hash(qh::any_of(x));
}
QEL_COMPILED_METHOD(value_hash, 34b8157c414260702759, 1636b95017e963ab2f67, QelValueHash_, (SvgImage_, x)) {
    return qh::value_hash(qh::any_of(x));
}
QEL_COMPILED_METHOD(value_hash, 34b8157c414260702759, 41f0e2dc0facd3bcae77, QelValueHash_, (JpgImage_, x)) {
    return qh::value_hash(qh::any_of(x));
}
QEL_COMPILED_METHOD(value_hash, 34b8157c414260702759, a8d5cddf06dc1a654371, QelValueHash_, (PngImage_, x)) {
    return qh::value_hash(qh::any_of(x));
}
QEL_COMPILED_METHOD(value_hash, 34b8157c414260702759, 5d67cc07a5b4267aa88e, QelValueHash_, (WebpImage_, x)) {
    return qh::value_hash(qh::any_of(x));
}
QEL_COMPILED_METHOD(value_hash, 34b8157c414260702759, 9ba6ca6b899f84b45fdb, QelValueHash_, (GifImage_, x)) {
    return qh::value_hash(qh::any_of(x));
}
QEL_COMPILED_METHOD(value_hash, 34b8157c414260702759, 3a4655c20f3cfd61029f, QelValueHash_, (WavSound_, x)) {
    return qh::value_hash(qh::any_of(x));
}
QEL_COMPILED_METHOD(value_hash, 34b8157c414260702759, a72fe9b974d2c5a619cd, QelValueHash_, (Mp3Sound_, x)) {
    return qh::value_hash(qh::any_of(x));
}
QEL_COMPILED_METHOD(value_hash, 34b8157c414260702759, 8f059a454ff6d5f9c63c, QelValueHash_, (M4aSound_, x)) {
    return qh::value_hash(qh::any_of(x));
}
QEL_COMPILED_METHOD(value_hash, 34b8157c414260702759, a7f062b1a5ecf773918f, QelValueHash_, (FlacSound_, x)) {
    return qh::value_hash(qh::any_of(x));
}
QEL_COMPILED_METHOD(value_hash, 34b8157c414260702759, 022eaa84e7b24c797216, QelValueHash_, (MpegVideo_, x)) {
    return qh::value_hash(qh::any_of(x));
}
QEL_COMPILED_METHOD(value_hash, 34b8157c414260702759, 3913b6a41b2cfd9977b7, QelValueHash_, (AviVideo_, x)) {
    return qh::value_hash(qh::any_of(x));
}
QEL_COMPILED_METHOD(value_hash, 34b8157c414260702759, b7ec1938959e0327f869, QelValueHash_, (ExcalidrawImage_, x)) {
    return qh::value_hash(qh::any_of(x));
}
QEL_COMPILED_METHOD(value_hash, 34b8157c414260702759, 78b5e19910c2305bc631, QelValueHash_, (MermaidDiagram_, x)) {
    return qh::value_hash(qh::any_of(x));
}
QEL_COMPILED_METHOD(value_hash, 34b8157c414260702759, 4d8416d9e649976d9968, QelValueHash_, (PDF_, x)) {
    return qh::value_hash(qh::any_of(x));
}
QEL_COMPILED_METHOD(value_hash, 34b8157c414260702759, 9ee61887a71e001a0d1e, QelValueHash_, (Any0_, x)) {
    return qh::value_hash(qh::any_of(x));
}

// ---- msd_hash ----
QEL_COMPILED_METHOD(msd_hash, d8671666cbae7c324f59, d9a86b54fe9af1099c6b, BytesShort_, (Nil_, x)) {
    return qh::msd_value(qh::any_of(x));
}
QEL_COMPILED_METHOD(msd_hash, d8671666cbae7c324f59, 7d2504bff4811eb789d0, BytesShort_, (Bool_, x)) {
    return qh::msd_value(qh::any_of(x));
}
QEL_COMPILED_METHOD(msd_hash, d8671666cbae7c324f59, 15513fffd0e30f08dd41, BytesShort_, (Time_, x)) {
    return qh::msd_value(qh::any_of(x));
}
QEL_COMPILED_METHOD(msd_hash, d8671666cbae7c324f59, 4bb952c0b2588e48ef98, BytesShort_, (Int_, x)) {
    return qh::msd_value(qh::any_of(x));
}
QEL_COMPILED_METHOD(msd_hash, d8671666cbae7c324f59, 9ad1159f4412c5185ee9, BytesShort_, (Float_, x)) {
    return qh::msd_value(qh::any_of(x));
}
QEL_COMPILED_METHOD(msd_hash, d8671666cbae7c324f59, 7ab28f192eb5f9393cb2, BytesShort_, (String_, x)) {
    return qh::msd_value(qh::any_of(x));
}
QEL_COMPILED_METHOD(msd_hash, d8671666cbae7c324f59, 17eb3ce79cf6564c7444, BytesShort_, (Bytes_, x)) {
    return qh::msd_value(qh::any_of(x));
}
QEL_COMPILED_METHOD(msd_hash, d8671666cbae7c324f59, fcf8320340b70be59895, BytesShort_, (Array_, x)) {
    return qh::msd_value(qh::any_of(x));
}
QEL_COMPILED_METHOD(msd_hash, d8671666cbae7c324f59, c3669b5f96bccc31eb71, BytesShort_, (Set_, x)) {
    return qh::msd_value(qh::any_of(x));
}
QEL_COMPILED_METHOD(msd_hash, d8671666cbae7c324f59, d646fac92c5bb5aacd52, BytesShort_, (Dict_, x)) {
    return qh::msd_value(qh::any_of(x));
}
QEL_COMPILED_METHOD(msd_hash, d8671666cbae7c324f59, 9dcfb6f59c48437ff7d8, BytesShort_, (Entity_, x)) {
    return qh::msd_value(qh::any_of(x));
}
QEL_COMPILED_METHOD(msd_hash, d8671666cbae7c324f59, 0d79f4a450bf2e2a2a9d, BytesShort_, (PDF_, x)) {
    return qh::msd_value(qh::any_of(x));
}
QEL_COMPILED_METHOD(msd_hash, d8671666cbae7c324f59, ab8a2d00c39769cc2949, BytesShort_, (SvgImage_, x)) {
    return qh::msd_value(qh::any_of(x));
}
QEL_COMPILED_METHOD(msd_hash, d8671666cbae7c324f59, 019b3d2b27277729631c, BytesShort_, (JpgImage_, x)) {
    return qh::msd_value(qh::any_of(x));
}
QEL_COMPILED_METHOD(msd_hash, d8671666cbae7c324f59, f60be69a236b3daf8f59, BytesShort_, (PngImage_, x)) {
    return qh::msd_value(qh::any_of(x));
}
QEL_COMPILED_METHOD(msd_hash, d8671666cbae7c324f59, e839493f494e38f00105, BytesShort_, (WebpImage_, x)) {
    return qh::msd_value(qh::any_of(x));
}
QEL_COMPILED_METHOD(msd_hash, d8671666cbae7c324f59, ad5ba9051b2a5aa6dccd, BytesShort_, (GifImage_, x)) {
    return qh::msd_value(qh::any_of(x));
}
QEL_COMPILED_METHOD(msd_hash, d8671666cbae7c324f59, 48ef1fc309cbf1c202f1, BytesShort_, (Any0_, x)) {
    return qh::msd_value(qh::any_of(x));
}
