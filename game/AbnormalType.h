#pragma once

#include <cstdint>

/// The kinds of anomaly a night can hide. The comment after each names the handling group.
enum class AbnormalType : std::int32_t {
    狼人 = 0,            // werewolf: replace an evacuee
    背身怪物 = 1,        // monster with its back turned: place an object
    扭曲摇摆人 = 2,      // twisted, swaying person: distorted evacuee
    狙击手被杀 = 3,      // sniper killed: scenery swap
    杀手 = 4,            // killer: replace an evacuee
    骷髅士兵 = 5,        // skeleton soldier: replace an evacuee
    隐身怪物 = 6,        // invisible monster: replace an evacuee
    宇航服怪物 = 7,      // spacesuit monster: replace an evacuee
    摇头的人 = 8,        // person shaking their head: replace an evacuee
    磕头 = 9,            // kowtowing: evacuee animation
    蓝色衣服 = 10,       // blue clothes: evacuee look
    定时炸弹 = 11,       // time bomb: place an object
    导弹 = 12,           // missile: place an object
    坐在地上 = 13,       // seated on the ground: evacuee animation
    头顶骷髅怪物 = 14,   // monster with a skull on its head: place an object
    跳舞 = 15,           // dancing: evacuee animation
    旗帜内容错误 = 16,   // flag with the wrong content: scenery swap
    对面二楼怪物 = 17,   // monster on the second floor opposite: place an object
    变异怪物 = 18,       // mutant monster: replace an evacuee
    红色衣服 = 19,       // red clothes: evacuee look
    尸体袋扭曲晃动 = 20, // body bag twisting and shaking: twisting body bag
    墙壁伸出手 = 21,     // hands reaching out of the wall: scenery swap
    干尸怪物 = 22,       // mummy monster: replace an evacuee
    无头怪物 = 23,       // headless monster: replace an evacuee
    巨大牛仔头 = 24,     // giant cowboy head: place an object
    UFO = 25,            // UFO: place an object
    鳄鱼怪物 = 26,       // crocodile monster: replace an evacuee
    大肚子 = 27,         // big belly: replace an evacuee
    变异怪物2 = 28,      // mutant monster 2: replace an evacuee
    脸上有东西 = 29,     // something on the face: evacuee look
    头被包住 = 30,       // head wrapped: evacuee look
    神秘人 = 31,         // mysterious person: replace an evacuee
    守卫头上长角 = 32,   // guard with horns on the head: replace a guard
    路灯上吊着人 = 33,   // person hanging from a street lamp: place an object
    对面标志生右眼睛 = 34, // sign opposite growing a right eye: place an object
    车旁怪物 = 35,       // monster beside the car: place an object
    爬墙怪物 = 36,       // wall-climbing monster: place an object
};

/// How an anomaly is switched on and off.
enum class AbnormalGroup {
    ReplaceObserver,
    PlaceObject,
    DistortedObserver,
    ScenerySwap,
    ObserverAnimation,
    ObserverLook,
    TwistingBodyBag,
    ReplaceGuard,
};

constexpr int kAbnormalTypeCount = 37;

constexpr AbnormalGroup GroupOf(AbnormalType type) {
    switch (type) {
    case AbnormalType::狼人:
    case AbnormalType::杀手:
    case AbnormalType::骷髅士兵:
    case AbnormalType::隐身怪物:
    case AbnormalType::宇航服怪物:
    case AbnormalType::摇头的人:
    case AbnormalType::变异怪物:
    case AbnormalType::干尸怪物:
    case AbnormalType::无头怪物:
    case AbnormalType::鳄鱼怪物:
    case AbnormalType::大肚子:
    case AbnormalType::变异怪物2:
    case AbnormalType::神秘人: return AbnormalGroup::ReplaceObserver;
    case AbnormalType::扭曲摇摆人: return AbnormalGroup::DistortedObserver;
    case AbnormalType::狙击手被杀:
    case AbnormalType::旗帜内容错误:
    case AbnormalType::墙壁伸出手: return AbnormalGroup::ScenerySwap;
    case AbnormalType::磕头:
    case AbnormalType::坐在地上:
    case AbnormalType::跳舞: return AbnormalGroup::ObserverAnimation;
    case AbnormalType::蓝色衣服:
    case AbnormalType::红色衣服:
    case AbnormalType::脸上有东西:
    case AbnormalType::头被包住: return AbnormalGroup::ObserverLook;
    case AbnormalType::尸体袋扭曲晃动: return AbnormalGroup::TwistingBodyBag;
    case AbnormalType::守卫头上长角: return AbnormalGroup::ReplaceGuard;
    default: return AbnormalGroup::PlaceObject;
    }
}
