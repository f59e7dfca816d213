package org.nightcheckpoint;

/** Where the host keeps the activity the game calls, and the game's inbound entry. */
public final class GameActivityHolder {
    public static android.app.Activity currentActivity;

    /** Queues a call of `methodName` on the game's object `objectName` for the game's next frame. */
    public static native void nativeSendMessage(String objectName, String methodName, String message);

    private GameActivityHolder() {}
}
