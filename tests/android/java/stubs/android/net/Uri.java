package android.net;
public abstract class Uri implements android.os.Parcelable {
    public static Uri parse(String text) { return null; }
    public abstract String getLastPathSegment();
    public abstract java.util.List<String> getPathSegments();
    public static final class Builder {
        public Builder scheme(String scheme) { return this; }
        public Builder authority(String authority) { return this; }
        public Builder appendPath(String segment) { return this; }
        public Uri build() { return null; }
    }
}
