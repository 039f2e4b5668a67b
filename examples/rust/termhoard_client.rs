//! ListWords in Rust: adds words to a Termhoard bag through its three faces
//! (string handles, plain bytes, and batches of many strings in one call),
//! lists the distinct ones in first-seen order, and checks every answer
//! against what the bag must say. It ends with 1 when one is wrong.
//! Standard library only; from the kit's folder:
//!
//!     rustc --edition 2021 --target x86_64-pc-windows-gnu -C linker=x86_64-w64-mingw32-gcc \
//!           -L lib/x64 examples/rust/termhoard_client.rs -o termhoard_client.exe
//!
//! and run termhoard_client.exe with bin/x64/Termhoard.dll beside it.
use std::ffi::c_void;
use std::process::ExitCode;
use std::ptr;

#[repr(C)]
struct Guid {
    data1: u32,
    data2: u16,
    data3: u16,
    data4: [u8; 8],
}

/// {6B15DDF0-0FC7-421B-99A1-DEC9A67D5EE2}
const IID_ITERMHOARD2: Guid = Guid {
    data1: 0x6B15DDF0,
    data2: 0x0FC7,
    data3: 0x421B,
    data4: [0x99, 0xA1, 0xDE, 0xC9, 0xA6, 0x7D, 0x5E, 0xE2],
};

/// {DFC6BFB6-1CF0-4794-B832-3B638DAFFF2A}
const IID_ITERMHOARD3: Guid = Guid {
    data1: 0xDFC6BFB6,
    data2: 0x1CF0,
    data3: 0x4794,
    data4: [0xB8, 0x32, 0x3B, 0x63, 0x8D, 0xAF, 0xFF, 0x2A],
};

/// A string handle: the address just past its 4-byte length.
type Bstr = *mut u16;

/// Slots 0 to 8, iTermhoard's; every slot is stdcall ("system"). All are
/// listed, used or not, so that each sits at its offset.
#[repr(C)]
#[allow(dead_code)]
struct TermhoardSlots {
    query_interface: unsafe extern "system" fn(*mut Termhoard, *const Guid, *mut *mut c_void) -> i32,
    add_ref: unsafe extern "system" fn(*mut Termhoard) -> u32,
    release: unsafe extern "system" fn(*mut Termhoard) -> u32,
    add: unsafe extern "system" fn(*mut Termhoard, *const Bstr) -> i32,
    clear: unsafe extern "system" fn(*mut Termhoard),
    contains: unsafe extern "system" fn(*mut Termhoard, *const Bstr) -> i32,
    count: unsafe extern "system" fn(*mut Termhoard) -> i32,
    find: unsafe extern "system" fn(*mut Termhoard, *const Bstr) -> i32,
    item: unsafe extern "system" fn(*mut Termhoard, *const i32) -> Bstr,
}

/// Slots 9 to 12 follow them in the bytes face's table.
#[repr(C)]
struct Termhoard2Slots {
    base: TermhoardSlots,
    add_bytes: unsafe extern "system" fn(*mut Termhoard, *const u8, i32) -> i32,
    find_bytes: unsafe extern "system" fn(*mut Termhoard, *const u8, i32) -> i32,
    contains_bytes: unsafe extern "system" fn(*mut Termhoard, *const u8, i32) -> i32,
    item_bytes: unsafe extern "system" fn(*mut Termhoard, i32, *mut *const u8, *mut i32) -> i32,
}

/// Slots 13 and 14 follow those in the batch face's table.
#[repr(C)]
struct Termhoard3Slots {
    base: Termhoard2Slots,
    add_many: unsafe extern "system" fn(*mut Termhoard, *const u8, *const i32, i32, *mut i32) -> i32,
    find_many: unsafe extern "system" fn(*mut Termhoard, *const u8, *const i32, i32, *mut i32) -> i32,
}

/// What a bag pointer points to: the address of its slot table.
#[repr(C)]
struct Termhoard {
    slots: *const TermhoardSlots,
}

#[link(name = "Termhoard")]
extern "system" {
    fn NewTermhoard(variable: *mut *mut Termhoard);
}

#[link(name = "oleaut32")]
extern "system" {
    fn SysAllocStringByteLen(bytes: *const u8, length: u32) -> Bstr;
    fn SysStringByteLen(text: Bstr) -> u32;
    fn SysFreeString(text: Bstr);
}

/// One reference to a bag, released when dropped.
struct Bag(*mut Termhoard);

/// A string handle made from bytes (null for the empty string), freed when
/// dropped.
struct Handle(Bstr);

impl Handle {
    fn new(bytes: &[u8]) -> Handle {
        if bytes.is_empty() {
            return Handle(ptr::null_mut());
        }
        Handle(unsafe { SysAllocStringByteLen(bytes.as_ptr(), bytes.len() as u32) })
    }
}

impl Drop for Handle {
    fn drop(&mut self) {
        unsafe { SysFreeString(self.0) }
    }
}

impl Bag {
    fn new() -> Option<Bag> {
        let mut bag: *mut Termhoard = ptr::null_mut();
        unsafe { NewTermhoard(&mut bag) };
        if bag.is_null() { None } else { Some(Bag(bag)) }
    }

    fn slots(&self) -> &TermhoardSlots {
        unsafe { &*(*self.0).slots }
    }

    fn add(&self, text: &[u8]) -> i32 {
        let handle = Handle::new(text);
        unsafe { (self.slots().add)(self.0, &handle.0) }
    }

    fn find(&self, text: &[u8]) -> i32 {
        let handle = Handle::new(text);
        unsafe { (self.slots().find)(self.0, &handle.0) }
    }

    fn contains(&self, text: &[u8]) -> bool {
        let handle = Handle::new(text);
        unsafe { (self.slots().contains)(self.0, &handle.0) != 0 }
    }

    fn count(&self) -> i32 {
        unsafe { (self.slots().count)(self.0) }
    }

    fn clear(&self) {
        unsafe { (self.slots().clear)(self.0) }
    }

    /// A copy of string index (the library's copy, freed here); None when
    /// index is out of range or the string is empty.
    fn item(&self, index: i32) -> Option<Vec<u8>> {
        let copied = Handle(unsafe { (self.slots().item)(self.0, &index) });
        if copied.0.is_null() {
            return None;
        }
        let length = unsafe { SysStringByteLen(copied.0) } as usize;
        Some(unsafe { std::slice::from_raw_parts(copied.0 as *const u8, length) }.to_vec())
    }

    /// The bytes face of the same object, with a reference of its own.
    fn bytes_face(&self) -> Option<BytesFace> {
        self.face(&IID_ITERMHOARD2).map(BytesFace)
    }

    /// The batch face of the same object, with a reference of its own; None
    /// from a library older than that face.
    fn batch_face(&self) -> Option<BatchFace> {
        self.face(&IID_ITERMHOARD3).map(BatchFace)
    }

    fn face(&self, id: &Guid) -> Option<*mut Termhoard> {
        let mut face: *mut c_void = ptr::null_mut();
        let result = unsafe { (self.slots().query_interface)(self.0, id, &mut face) };
        if result != 0 || face.is_null() {
            return None;
        }
        Some(face as *mut Termhoard)
    }
}

impl Drop for Bag {
    fn drop(&mut self) {
        unsafe { (self.slots().release)(self.0) };
    }
}

/// The bytes face of a bag, with a reference of its own: no handle is made
/// or freed per call.
struct BytesFace(*mut Termhoard);

impl BytesFace {
    /// QueryInterface said the object has this face, so its table goes on.
    fn slots(&self) -> &Termhoard2Slots {
        unsafe { &*((*self.0).slots as *const Termhoard2Slots) }
    }

    fn add_bytes(&self, text: &[u8]) -> i32 {
        unsafe { (self.slots().add_bytes)(self.0, text.as_ptr(), text.len() as i32) }
    }

    fn find_bytes(&self, text: &[u8]) -> i32 {
        unsafe { (self.slots().find_bytes)(self.0, text.as_ptr(), text.len() as i32) }
    }

    fn contains_bytes(&self, text: &[u8]) -> bool {
        unsafe { (self.slots().contains_bytes)(self.0, text.as_ptr(), text.len() as i32) != 0 }
    }

    /// The bag's own bytes of string index: valid until the bag is cleared
    /// or released, so read them before either.
    fn item_bytes(&self, index: i32) -> Option<&[u8]> {
        let mut bytes: *const u8 = ptr::null();
        let mut length: i32 = 0;
        if unsafe { (self.slots().item_bytes)(self.0, index, &mut bytes, &mut length) } == 0 {
            return None;
        }
        // A slice may not be made from a null address or a negative length,
        // and Some of one at a null address would read as None.
        assert!(!bytes.is_null() && length >= 0, "ItemBytes({}) answered -1 with {:?} and {}", index, bytes, length);
        Some(unsafe { std::slice::from_raw_parts(bytes, length as usize) })
    }
}

impl Drop for BytesFace {
    fn drop(&mut self) {
        unsafe { (self.slots().base.release)(self.0) };
    }
}

/// Strings back to back with their lengths, as the batch face takes them.
/// Clear and refill one for each call: it allocates only while it grows.
#[derive(Default)]
struct Batch {
    bytes: Vec<u8>,
    lengths: Vec<i32>,
    indices: Vec<i32>,
}

impl Batch {
    fn push(&mut self, text: &[u8]) {
        self.bytes.extend_from_slice(text);
        self.lengths.push(text.len() as i32);
    }

    fn len(&self) -> usize {
        self.lengths.len()
    }

    fn answers(&mut self) -> *mut i32 {
        self.indices.resize(self.lengths.len(), -1);
        self.indices.as_mut_ptr()
    }
}

/// The batch face of a bag, with a reference of its own: one call for a
/// whole batch, each string answered as the single call answers it. From
/// Rust a call costs a few nanoseconds, so batches pay only where the
/// strings come in batches anyway (from a file, a network message) or the
/// bag is large and lookups can overlap their cache misses; callers from
/// runtimes with dear calls (Go, script hosts) gain far more.
struct BatchFace(*mut Termhoard);

impl BatchFace {
    fn slots(&self) -> &Termhoard3Slots {
        unsafe { &*((*self.0).slots as *const Termhoard3Slots) }
    }

    /// AddBytes of every string, in order: their indices, and how many were
    /// stored (fewer only when the bag ran out of memory at one, which and
    /// every later one answer -1).
    fn add_many<'a>(&self, batch: &'a mut Batch) -> (&'a [i32], i32) {
        let count = batch.len() as i32;
        let indices = batch.answers();
        let stored =
            unsafe { (self.slots().add_many)(self.0, batch.bytes.as_ptr(), batch.lengths.as_ptr(), count, indices) };
        (&batch.indices, stored)
    }

    /// FindBytes of every string: its index, or -1.
    fn find_many<'a>(&self, batch: &'a mut Batch) -> &'a [i32] {
        let count = batch.len() as i32;
        let indices = batch.answers();
        unsafe { (self.slots().find_many)(self.0, batch.bytes.as_ptr(), batch.lengths.as_ptr(), count, indices) };
        &batch.indices
    }
}

impl Drop for BatchFace {
    fn drop(&mut self) {
        unsafe { (self.slots().base.base.release)(self.0) };
    }
}

struct Checks {
    wrong: u32,
}

impl Checks {
    fn expect(&mut self, good: bool, what: &str, got: impl std::fmt::Debug) {
        if !good {
            self.wrong += 1;
            println!("WRONG: {}: got {:?}", what, got);
        }
    }
}

fn main() -> ExitCode {
    let bag = match Bag::new() {
        Some(bag) => bag,
        None => {
            eprintln!("no bag: out of memory");
            return ExitCode::FAILURE;
        }
    };
    let mut checks = Checks { wrong: 0 };

    // Through string handles: the bag keeps its own copy of each.
    for word in ["red", "green", "red", "blue", "green"] {
        println!("{} {}", bag.add(word.as_bytes()), word);
    }
    checks.expect(bag.find(b"blue") == 2, "find(\"blue\")", bag.find(b"blue"));
    checks.expect(bag.find(b"Blue") == -1, "find(\"Blue\")", bag.find(b"Blue"));

    let face = match bag.bytes_face() {
        Some(face) => face,
        None => {
            eprintln!("this Termhoard.dll has no bytes face");
            return ExitCode::FAILURE;
        }
    };
    checks.expect(face.0 == bag.0, "the bytes face is the same object", face.0);

    // Through plain bytes: zero and high bytes are bytes like any other, and
    // the empty string is a string.
    let odd: &[u8] = &[0, 0xFF, b'x', 0];
    checks.expect(face.add_bytes(odd) == 3, "add_bytes(odd)", face.add_bytes(odd));
    checks.expect(face.add_bytes(b"") == 4, "add_bytes(empty)", face.add_bytes(b""));
    checks.expect(face.add_bytes(b"green") == 1, "add_bytes(\"green\")", face.add_bytes(b"green"));
    checks.expect(bag.find(odd) == 3, "find(odd) of what add_bytes stored", bag.find(odd));
    checks.expect(face.find_bytes(b"blue") == 2, "find_bytes(\"blue\")", face.find_bytes(b"blue"));
    checks.expect(face.find_bytes(&odd[..3]) == -1, "find_bytes of a prefix", face.find_bytes(&odd[..3]));
    checks.expect(face.contains_bytes(b"red"), "contains_bytes(\"red\")", false);
    checks.expect(!face.contains_bytes(b"re"), "contains_bytes(\"re\")", true);
    checks.expect(bag.contains(b""), "contains(empty)", false);

    // Through the batch face: many strings in one call, each answered as
    // add_bytes and find_bytes answer it, a repeat by its first copy's index.
    let batches = match bag.batch_face() {
        Some(batches) => batches,
        None => {
            eprintln!("this Termhoard.dll has no batch face");
            return ExitCode::FAILURE;
        }
    };
    checks.expect(batches.0 == bag.0, "the batch face is the same object", batches.0);
    let words: [&[u8]; 6] = [b"violet", b"red", b"violet", b"", b"indigo", b"blue"];
    let mut batch = Batch::default();
    for word in words {
        batch.push(word);
    }
    let found = batches.find_many(&mut batch).to_vec();
    checks.expect(found == [-1, 0, -1, 4, -1, 2], "find_many", &found);
    let (indices, stored) = batches.add_many(&mut batch);
    let indices = indices.to_vec();
    checks.expect(stored == words.len() as i32, "add_many stored every string", stored);
    checks.expect(indices == [5, 0, 5, 4, 6, 2], "add_many", &indices);
    for (word, index) in words.iter().zip(&indices) {
        checks.expect(face.find_bytes(word) == *index, "find_bytes of what add_many stored", index);
    }
    drop(batches);

    let count = bag.count();
    checks.expect(count == 7, "count", count);
    println!("{} distinct strings:", count);
    for index in 0..count {
        let own = face.item_bytes(index);
        let copied = bag.item(index).unwrap_or_default();
        checks.expect(own == Some(&copied[..]), "item_bytes and item agree", (own, &copied));
        println!("{} \"{}\"", index, own.unwrap_or_default().escape_ascii());
    }
    for outside in [-1, count, 1 << 30] {
        checks.expect(face.item_bytes(outside).is_none(), "item_bytes out of range", outside);
        checks.expect(bag.item(outside).is_none(), "item out of range", outside);
    }

    bag.clear();
    checks.expect(bag.count() == 0, "count after clear", bag.count());
    checks.expect(face.find_bytes(b"red") == -1, "find_bytes(\"red\") after clear", face.find_bytes(b"red"));
    drop(face);
    drop(bag);

    if checks.wrong != 0 {
        println!("{} answers wrong", checks.wrong);
        return ExitCode::FAILURE;
    }
    println!("all answers as expected");
    ExitCode::SUCCESS
}
