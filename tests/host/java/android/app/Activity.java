package android.app;

/** The two members of the system's activity that the game's bridge calls, for tests on a desktop JVM. */
public class Activity {
    public String getPackageName() {
        return "";
    }

    public void startActivity(android.content.Intent intent) {}
}
