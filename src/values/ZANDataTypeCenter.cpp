/*
 * Keeps one factory per data type id in a table, with a parallel table of plain maker functions
 * that lets values be made without a virtual call. The constructor fills both from the
 * process-wide registry; Register and unregister change them later. Each of those later changes
 * raises the registration epoch, which tells holders of derived answers to work them out again.
 */
#include "ZANDataTypeCenter.h"
#include "ZANDataFactories.h"
#include "ZANEvaluationChanges.h"

#include <zan/ZANException.h>
#include <zan/common/KoI18n.h>

#include <atomic>

std::atomic<uint64_t> zanRegistrationEpochValue{0};
std::atomic<uint64_t> g_zanTreeEdits{0};
std::atomic<bool> zanForeignMatchingValue{false};

void zanNoteRegistration()
{
    zanRegistrationEpochValue.fetch_add(1, std::memory_order_acq_rel);
}

// The flag is stored before the epoch's release increment, so a thread that reads the new epoch
// through zanRegistrationEpoch also sees the flag.
void zanNoteForeignMatching()
{
    zanForeignMatchingValue.store(true, std::memory_order_relaxed);
    zanNoteRegistration();
}

CZANDataTypeCenter::CZANDataTypeCenter()
{
    const ZANFactoryClassRegistry& registry = ZANFactoryClassRegistry::instance();
    for (int id = 0; id < slotCount; ++id) {
        if (IZANDataFactoryClass* factoryClass = registry.factoryClass(static_cast<unsigned char>(id))) {
            CZANCustomDataFactory* factory = factoryClass->createDataFactory();
            factory->AddRef();
            // Filed directly and not through Register, which would mark matching as foreign for
            // the whole process.
            file(static_cast<unsigned char>(id), factory);
        }
    }
}

CZANDataTypeCenter::~CZANDataTypeCenter()
{
    for (CZANCustomDataFactory*& factory : m_dataFactories) {
        if (factory) {
            CZANCustomDataFactory* old = factory;
            factory = nullptr;
            old->Release();
        }
    }
}

KoResult CZANDataTypeCenter::_QueryInterface(const GUID& iid, void** out)
{
    if (iid == IID_IZANDataTypeCenter)
        return koAnswerInterface(static_cast<IZANDataTypeCenter*>(this), out);
    return KoInterfaceObject::_QueryInterface(iid, out);
}

CZANCustomDataFactory* CZANDataTypeCenter::registeredFactory(unsigned char dataType) const
{
    CZANCustomDataFactory* factory = m_dataFactories[dataType];
    if (!factory)
        zanErrorFmt(getVUNi18nStr("Data type [%d] has not been registered"), int(dataType));
    return factory;
}

void CZANDataTypeCenter::Register(IZANDataFactory* factory)
{
    auto* own = dynamic_cast<CZANCustomDataFactory*>(factory);
    if (!own)
        zanError(getVUNi18nStr("Data factory must derive from CZANCustomDataFactory"));
    const unsigned char id = own->supportDataType();
    // Checked before AddRef, so a taken slot leaves the center and the factory's count as they
    // were.
    if (m_dataFactories[id])
        zanErrorFmt(getVUNi18nStr("Number of floating points is out of bounds"), int(id));
    own->AddRef();
    file(id, own);
    zanNoteForeignMatching();
}

void CZANDataTypeCenter::unregister(unsigned char dataType)
{
    CZANCustomDataFactory* factory = registeredFactory(dataType);
    m_dataFactories[dataType] = nullptr;
    // The maker has to go too: createDataObj looks at it first and would go on making values of a
    // dropped type.
    m_makers[dataType] = nullptr;
    zanNoteRegistration();
    factory->Release();
}

bool CZANDataTypeCenter::exists(unsigned char dataType)
{
    return m_dataFactories[dataType] != nullptr;
}

// Takes no reference itself; the caller has already added the one the slot keeps.
void CZANDataTypeCenter::file(unsigned char id, CZANCustomDataFactory* factory)
{
    m_dataFactories[id] = factory;
    auto* own = dynamic_cast<CZANOwnDataFactory*>(factory);
    m_makers[id] = own ? own->maker() : nullptr;
}

CZANCustomData* CZANDataTypeCenter::createFactoryData(unsigned char dataType)
{
    CZANCustomData* data = registeredFactory(dataType)->createDataObj();
    if (data)
        data->setAnsiNulls(m_ansiNulls);
    return data;
}

IZANData* CZANDataTypeCenter::createData(unsigned char dataType)
{
    IZANData* data = createDataObj(dataType);
    if (data)
        data->AddRef();
    return data;
}

// Only fromType needs a registered factory; toType is passed on unchecked.
ZANDataMatchType CZANDataTypeCenter::matchDataType(unsigned char fromType, unsigned char toType)
{
    return registeredFactory(fromType)->matchDataType(toType);
}

bool CZANDataTypeCenter::ansiNulls()
{
    return m_ansiNulls;
}

// Values already made keep the setting they were created with.
void CZANDataTypeCenter::setAnsiNulls(bool value)
{
    if (m_ansiNulls == value)
        return;
    m_ansiNulls = value;
    // Compiled evaluations took the overloads' answers under the old setting.
    zanNoteEvaluationChange();
}
