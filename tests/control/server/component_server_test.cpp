// The tessil library as a component server: registration, creation, resources, unloading.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "control/curvetta_control.h"
#include "control/curvetta_elements.h"
#include "platform/component/resources.h"
#include "platform/component/type_library.h"
#include "platform/component/version_resource.h"
#include "platform/runtime/runtime_error.h"
#include "tessil/component/class_factory.h"
#include "tessil/curvetta.h"
#include "tests/control/server/server_fixture.h"
#include "tests/support/bmp_reader.h"

namespace tessil::testing {
namespace {

using namespace platform;
using nlohmann::json;

// Builds a new Registry on each call and parses its contents, so tests can compare whole documents
// taken at different moments. Contents that are not valid JSON throw here.
json registryDocument() { return json::parse(Registry().contents()); }

// Turns an expected throw into a value, so that a test can check the number and the text
// separately. When nothing is thrown the number is 0, which makes the checks for 429 or 75 fail.
// An exception of another type passes through to the test framework.
RuntimeError creationError(const std::function<void()>& create) {
  try {
    create();
  } catch (const RuntimeError& error) {
    return error;
  }
  return RuntimeError(0, "created");
}

using ComponentServer = ServerTest;

TEST_F(ComponentServer, RegisterCreateUnregisterRoundTrip) {
  // Someone else's registration, which the round trip must leave alone.
  ClassRegistration other;
  other.classId = guid("{00000000-0000-0000-0000-0000000000AA}");
  other.className = "Other";
  other.progId = "other.Other";
  other.libraryPath = "/opt/other.so";
  other.threadingModel = "Both";
  other.typeLibrary.id = guid("{00000000-0000-0000-0000-0000000000AB}");
  Registry().add(other);
  // Taken after the foreign entry is added and before the library registers. The comparison at the
  // end therefore shows both that the entry survived and that nothing of the library's own was
  // left behind.
  const json before = registryDocument();

  registerLibrary();
  const json r = registryDocument();
  // The registry is expected to hold the resolved path. Comparing with the path as given could
  // fail on a symbolic link or a relative name that leads to the same file.
  const std::string libraryFile = std::filesystem::canonical(tessilLibraryFile()).string();
  const std::string classId = guidText(kCurvettaClassId);
  EXPECT_EQ(r["progIds"]["tessil.Curvetta"]["classId"], classId);
  // c refers into r, so r has to outlive it. Indexing a const document cannot insert a missing
  // key, so these lookups leave r fit for the comparison after the second registration.
  const json& c = r["classes"][classId];
  EXPECT_EQ(c["name"], "Curvetta");
  EXPECT_EQ(c["server"], libraryFile);
  EXPECT_EQ(c["threadingModel"], "Apartment");
  EXPECT_EQ(c["control"], true);
  EXPECT_EQ(c["toolboxBitmap"]["library"], libraryFile);
  EXPECT_EQ(c["toolboxBitmap"]["resource"], 30000);
  EXPECT_EQ(c["miscStatus"]["content"], 164241);
  // Two pairs that each begin with a string become a JSON object, so the whole entry is compared
  // and an extra key in it would fail the test.
  EXPECT_EQ(c["typeLibrary"], json({{"id", guidText(kTessilTypeLibraryId)}, {"version", "1.0"}}));
  const json& t = r["typeLibraries"][guidText(kTessilTypeLibraryId)]["1.0"];
  EXPECT_EQ(t["name"], "tessil");
  EXPECT_EQ(t["library"], libraryFile);
  EXPECT_EQ(t["resource"], 1);
  EXPECT_EQ(t["flags"], json({"control"}));
  EXPECT_EQ(r["interfaces"][guidText(CurvettaInterface::kId)]["name"], "_Curvetta");
  EXPECT_EQ(r["interfaces"][guidText(kCurvettaEventsId)]["name"], "__Curvetta");
  // Registering again changes nothing.
  registerLibrary();
  EXPECT_EQ(registryDocument(), r);

  {
    // The control goes at the end of this block, so it is no longer held when the library is
    // unregistered. Nothing has been drawn on it, and its four extremes are expected to be 0.0.
    const auto control = createControl();
    for (const char* query : {"getMaxX", "getMaxY", "getMinX", "getMinY"}) {
      const Variant value = control->call(query, {});
      ASSERT_EQ(value.type(), VariantType::Double) << query;
      EXPECT_EQ(value.asDouble(), 0.0) << query;
    }
  }

  ASSERT_EQ(library->unregisterServer(), status::kOk);
  EXPECT_EQ(registryDocument(), before);
  // Other creation failures in these tests also give 429, so the number alone does not tell them
  // apart. The text has to name the class asked for and the registry file that was searched.
  const RuntimeError gone = creationError([&] { createControl(); });
  EXPECT_EQ(gone.number(), 429);
  EXPECT_NE(gone.description().find("Cannot create tessil.Curvetta: it is not registered in " + registryFile),
            std::string::npos)
      << gone.description();
}

TEST_F(ComponentServer, ADamagedRegistryFailsRegistrationAndStaysAsItWas) {
  // The temporary stream closes at the end of the statement, so the text is on disk before the
  // library reads it. It breaks off after a key and its colon, which no JSON parser accepts as a
  // document.
  std::ofstream(registryFile) << "{\"classes\": ";
  EXPECT_EQ(library->registerServer(), errorStatus(75));
  EXPECT_EQ(library->unregisterServer(), errorStatus(75));
  const RuntimeError error = creationError([&] { createControl(); });
  EXPECT_EQ(error.number(), 75);
  EXPECT_NE(error.description().find("damaged"), std::string::npos);
  // The damaged text is 12 bytes long. A failed call that had written a fresh document in its
  // place, such as an empty object of 2 bytes, would show as another size.
  EXPECT_EQ(readFileBytes(registryFile).size(), std::string("{\"classes\": ").size());
}

TEST_F(ComponentServer, AMissingLibraryFileIsAClearError) {
  // Register a copy, then take the copy away.
  const std::string copy = folder.file("libcopy.so");
  std::filesystem::copy_file(tessilLibraryFile(), copy);
  {
    // The copy registers itself, which is what puts its own path in the registry. The handle to it
    // is dropped before the file is removed, so the later creation has to start from that recorded
    // path.
    const auto copied = ComponentLibrary::load(copy);
    ASSERT_EQ(copied->registerServer(), status::kOk);
  }
  // Checks the premise: if the registry named the original library, removing the copy would prove
  // nothing.
  EXPECT_EQ(Registry().findProgId(kCurvettaProgId)->libraryPath, std::filesystem::canonical(copy).string());
  std::filesystem::remove(copy);
  const RuntimeError error = creationError([&] { createControl(); });
  EXPECT_EQ(error.number(), 429);
  EXPECT_NE(error.description().find(copy), std::string::npos) << error.description();
  EXPECT_NE(error.description().find("cannot be found"), std::string::npos) << error.description();
}

// Found by fuzzing the registry: a library in a folder whose name is not UTF-8 could not be
// recorded, and the registry's JSON exception came out of the entry point as an unexpected
// failure. It is the registry's error now, and the registry stays as it was.
TEST_F(ComponentServer, ALibraryWhosePathIsNotUtf8IsRefusedAndTheRegistryKept) {
  registerLibrary();
  const auto before = readFileBytes(registryFile);
  // The literal is split because a hexadecimal escape takes in all the hex digits that follow it:
  // the f of "fico" would be read as part of \xE1. In UTF-8 the byte E1 must be followed by two
  // continuation bytes, and the letter f is not one.
  const std::filesystem::path odd = folder.path() /
                                    "gr\xE1"
                                    "fico";
  std::filesystem::create_directory(odd);
  std::filesystem::copy_file(tessilLibraryFile(), odd / "libtessil.so");
  {
    const auto copied = ComponentLibrary::load((odd / "libtessil.so").string());
    EXPECT_EQ(copied->registerServer(), errorStatus(75));
  }
  EXPECT_EQ(readFileBytes(registryFile), before);
  EXPECT_EQ(Registry().findProgId(kCurvettaProgId)->libraryPath,
            std::filesystem::canonical(tessilLibraryFile()).string());
}

TEST_F(ComponentServer, ALibraryThatIsNotOursIsAClearError) {
  Dl_info info{};
  // dladdr names the shared object that dlopen comes from. That gives the first case a genuine
  // library that can be loaded and yet lacks the component entry points.
  ASSERT_NE(::dladdr(reinterpret_cast<void*>(&::dlopen), &info), 0);
  const std::string notText = folder.file("notes.so");
  std::ofstream(notText) << "not a library";
  const struct {
    std::string library;
    std::string says;
  } cases[] = {
      {info.dli_fname, "is not a component library: it does not export DllRegisterServer"},
      {notText, "cannot be loaded"},
      {folder.path().string(), "is not a file"},
  };
  for (const auto& c : cases) {
    // Each pass registers the same class with another path, so it relies on add replacing the
    // entry of the pass before. The three paths fail at different points: a missing export, a file
    // the loader rejects, and a folder.
    ClassRegistration r;
    r.classId = kCurvettaClassId;
    r.className = "Curvetta";
    r.progId = kCurvettaProgId;
    r.libraryPath = c.library;
    r.threadingModel = "Apartment";
    Registry().add(r);
    const RuntimeError error = creationError([&] { createControl(); });
    EXPECT_EQ(error.number(), 429) << c.library;
    EXPECT_NE(error.description().find(c.says), std::string::npos) << error.description();
  }
}

TEST_F(ComponentServer, AClassTheLibraryDoesNotServeIsAClearError) {
  ClassRegistration r;
  r.classId = guid("{00000000-0000-0000-0000-0000000000CC}");
  r.className = "Stranger";
  r.progId = "tessil.Stranger";
  // The library is the real one and only the class identifier is foreign to it, so the failure has
  // to come from asking the loaded library for that class.
  r.libraryPath = std::filesystem::canonical(tessilLibraryFile()).string();
  r.threadingModel = "Apartment";
  Registry().add(r);
  const RuntimeError error = creationError([&] { HostedControl(Registry(), "tessil.Stranger", &site); });
  EXPECT_EQ(error.number(), 429);
  EXPECT_NE(error.description().find("does not serve the class"), std::string::npos) << error.description();
}

TEST_F(ComponentServer, CarriesItsToolboxBitmap) {
  const auto bitmap = library->resource(kBitmapResource, 30000);
  ASSERT_TRUE(bitmap);
  const std::string file = folder.file("toolbox.bmp");
  // Binary mode keeps the bytes as they are, and the temporary stream closes here, before the file
  // is read back.
  std::ofstream(file, std::ios::binary)
      .write(reinterpret_cast<const char*>(bitmap->data()), static_cast<std::streamsize>(bitmap->size()));
  const auto image = readImageFile(file);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->width, 16);
  EXPECT_EQ(image->height, 15);
  // Offsets count from the start of the file. After the 14-byte file header, the bits a pixel lie
  // 14 bytes into the next header (14 + 14 = 28) and the palette count 32 bytes in (14 + 32 = 46).
  // Both are little-endian, so the first byte is enough for values this small.
  EXPECT_EQ((*bitmap)[28], 4);   // bits a pixel
  EXPECT_EQ((*bitmap)[46], 16);  // colours in the palette
  EXPECT_EQ(image->at(0, 0), (Rgb{0xC0, 0xC0, 0xC0}));
  EXPECT_EQ(image->at(1, 11), (Rgb{0, 0, 0}));  // the x axis
}

TEST_F(ComponentServer, CarriesItsVersionData) {
  const auto data = library->resource(kVersionResource, kVersionResourceId);
  ASSERT_TRUE(data);
  const VersionResource version = readVersionResource(*data);
  EXPECT_EQ(version.language, 0x0C0A);
  EXPECT_EQ(version.codePage, 1200);
  EXPECT_TRUE(version.selfRegistering());
  // find answers with a pointer that is null for a missing key, so presence is asserted before the
  // next line dereferences it.
  ASSERT_NE(version.find("OLESelfRegister"), nullptr);
  EXPECT_EQ(*version.find("OLESelfRegister"), "");
  EXPECT_EQ(*version.find("OriginalFilename"), "tessil.ocx");
  EXPECT_EQ(*version.find("InternalName"), "tessil");
  EXPECT_EQ(*version.find("ProductName"), "Curvetta");
}

TEST_F(ComponentServer, UnloadingWaitsForObjectsAndLocks) {
  EXPECT_TRUE(library->canUnloadNow());
  auto factory = library->classFactory(kCurvettaClassId);
  EXPECT_FALSE(library->canUnloadNow());
  // The lock is taken through this factory and given back through another one made later, so the
  // count has to belong to the library and not to the factory object.
  ASSERT_EQ(factory->lockServer(true), status::kOk);
  factory.reset();
  EXPECT_FALSE(library->canUnloadNow());  // locked, with nothing alive
  factory = library->classFactory(kCurvettaClassId);
  ASSERT_EQ(factory->lockServer(false), status::kOk);
  EXPECT_EQ(factory->lockServer(false), status::kUnexpected);  // not locked any more

  void* raw = nullptr;
  ASSERT_EQ(factory->createInstance(nullptr, Dispatch::kId, &raw), status::kOk);
  // adopt takes over the reference that createInstance left in raw. An additional reference here
  // would keep the library from becoming unloadable at the end of the test.
  auto instance = InterfacePtr<Dispatch>::adopt(static_cast<Dispatch*>(raw));
  // The factory goes first, so that the instance alone has to hold the library in the next check.
  factory.reset();
  EXPECT_FALSE(library->canUnloadNow());
  InterfacePtr<TypeInfo> type;
  ASSERT_EQ(instance->getTypeInfo(0, 0, type.put()), status::kOk);
  instance.reset();
  EXPECT_FALSE(library->canUnloadNow());  // the type information is the library's too
  type.reset();
  EXPECT_TRUE(library->canUnloadNow());
}

// Controls made and let go of on many threads at once, some released by a thread other than
// the one that made them (counting is free-threaded), with type information and server
// locks among them: the library may unload exactly when the last of them is gone.
TEST_F(ComponentServer, UnloadingAccountsForEveryObjectUnderCreateAndReleaseStorms) {
  constexpr int kThreads = 8;
  constexpr int kRounds = 150;
  auto factory = library->classFactory(kCurvettaClassId);
  std::mutex handedOverLock;
  std::vector<InterfacePtr<Dispatch>> handedOver;
  // The workers count their failures here instead of asserting, and the main thread checks the
  // total once they have all been joined.
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      for (int round = 0; round < kRounds; ++round) {
        void* raw = nullptr;
        if (factory->createInstance(nullptr, Dispatch::kId, &raw) != status::kOk) ++wrong;
        auto control = InterfacePtr<Dispatch>::adopt(static_cast<Dispatch*>(raw));
        if (library->canUnloadNow()) ++wrong;  // this control is alive
        InterfacePtr<TypeInfo> type;
        if (round % 3 == 0 && control->getTypeInfo(0, 0, type.put()) != status::kOk) ++wrong;
        // Spreads the lock calls over the rounds: thread 1 locks in rounds 1, 6, 11 and so on,
        // while threads 0 and 5 do so in the same rounds. Lock and unlock are paired within a
        // round, so no lock outlives the threads.
        if (round % 5 == t % 5) {
          factory->lockServer(true);
          factory->lockServer(false);
        }
        // A second reference to this round's control. When control is moved into the pool, copy
        // still refers to the same object until the round ends, so another thread may take and
        // release it in the meantime.
        InterfacePtr<Dispatch> copy = control;
        InterfacePtr<Dispatch> other;
        {
          const std::lock_guard<std::mutex> hold(handedOverLock);
          // Even rounds put a control in the pool and odd rounds take the newest one out. A take
          // can find the pool empty, so some controls may be left over for the main thread to
          // clear after the join.
          if (round % 2 == 0)
            handedOver.push_back(std::move(control));
          else if (!handedOver.empty())
            other = std::move(handedOver.back()), handedOver.pop_back();
        }
        // Released here, after the thread that made it let go of it: `other` was made elsewhere.
        other.reset();
      }
    });
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(wrong, 0);
  EXPECT_FALSE(library->canUnloadNow());
  handedOver.clear();
  EXPECT_FALSE(library->canUnloadNow());  // the factory is alive
  factory.reset();
  EXPECT_TRUE(library->canUnloadNow());
}

TEST_F(ComponentServer, TheClassFactoryRefusesWhatItCannotDo) {
  const Guid stranger = guid("{00000000-0000-0000-0000-0000000000CC}");
  // The library wrapper throws for a class it cannot serve, whereas the factory's own calls below
  // answer with a status.
  EXPECT_THROW(library->classFactory(stranger), RuntimeError);

  const auto factory = library->classFactory(kCurvettaClassId);
  void* raw = nullptr;
  // A non-null first argument asks for the new object to become part of an outer one. The factory
  // itself serves as that outer object, since the request is refused anyway.
  EXPECT_EQ(factory->createInstance(factory.get(), Unknown::kId, &raw), status::kNoAggregation);
  EXPECT_EQ(raw, nullptr);
  EXPECT_EQ(factory->createInstance(nullptr, stranger, &raw), status::kNoInterface);
  EXPECT_EQ(raw, nullptr);
  EXPECT_EQ(factory->createInstance(nullptr, Unknown::kId, nullptr), status::kPointer);
}

TEST_F(ComponentServer, HostingRaisesTheResizeAndShowEventsAndInstallsTheSite) {
  registerLibrary();
  auto control = createControl();
  EXPECT_GT(site.references, 0u);
  const auto elements = control->query<control::CurvettaElements>();
  ASSERT_TRUE(elements);
  // tree refers into the control's own elements, so it is read only before control.reset() below.
  const control::Curvetta& tree = *elements->elementTree();
  control->resize(9000, 6000);
  EXPECT_EQ(tree.userControl().width(), 9000.0f);
  EXPECT_EQ(tree.cuadroGrafico().width(), 9000.0f);  // the resize handler ran
  control->show();
  // A failed hosting call raises the control's own error, and the control keeps its size.
  try {
    control->resize(-1, 100);
    ADD_FAILURE() << "a negative width was taken";
  } catch (const RuntimeError& error) {
    EXPECT_EQ(error.number(), 380);
    EXPECT_EQ(error.description(), "Invalid property value");
  }
  EXPECT_EQ(tree.userControl().width(), 9000.0f);
  // elements still holds a reference to the control at this point. The site must therefore be
  // released because the hosting ends, and not because the control's last reference goes.
  control.reset();
  EXPECT_EQ(site.references, 0u);  // the control let go of the site
}

}  // namespace
}  // namespace tessil::testing
